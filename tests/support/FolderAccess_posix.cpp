#include "FolderAccess.h"

#include <sys/stat.h>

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

} // namespace folderaccess
