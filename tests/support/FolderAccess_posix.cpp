#include "FolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace folderaccess {

QString othersWithAccess(const QString &folder)
{
    struct stat status {};
    if (::stat(folder.toLocal8Bit().constData(), &status) != 0)
        return QStringLiteral("cannot read its mode");
    const mode_t mode = status.st_mode & 0777;
    if (mode == 0700)
        return {};
    return QStringLiteral("mode %1").arg(mode, 3, 8, QLatin1Char('0'));
}

bool createOpenFolder(const QString &folder)
{
    const QByteArray path = folder.toLocal8Bit();
    return ::mkdir(path.constData(), 0755) == 0 && ::chmod(path.constData(), 0755) == 0;
}

QString giveToAnotherUser(const QString &folder)
{
    if (::geteuid() != 0)
        return QStringLiteral("only root can give a folder to another user");
    // 65534: nobody, on Debian and most systems.
    if (::chown(folder.toLocal8Bit().constData(), 65534, 65534) != 0)
        return QStringLiteral("chown: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString linkToFolder(const QString &target, const QString &link)
{
    if (::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()) != 0)
        return QStringLiteral("symlink: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace folderaccess
