#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

QStringList commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &part : file.readAll().split('\0'))
        if (!part.isEmpty())
            arguments << QString::fromLocal8Bit(part);
    return arguments;
}

static QList<qint64> allProcesses()
{
    QList<qint64> ids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number)
            ids << pid;
    }
    return ids;
}

// The fields of /proc/<pid>/stat after the command name: state, parent, group, ...
static QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

QList<qint64> processesMatching(const QString &needle)
{
    QList<qint64> found;
    for (qint64 pid : allProcesses())
        if (statFields(pid).value(0, "Z") != "Z" && commandLine(pid).join(QLatin1Char(' ')).contains(needle))
            found << pid;
    return found;
}

QList<qint64> descendants(const QString &needle)
{
    // Zombies are kept as links of the tree: a process's parent may be one for a moment.
    QHash<qint64, qint64> parents;
    QSet<qint64> living;
    for (qint64 pid : allProcesses()) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() < 2)
            continue;
        parents[pid] = fields[1].toLongLong();
        if (fields[0] != "Z")
            living << pid;
    }
    // A parent that ended while the others were read had its children re-parented: read theirs again.
    QHash<qint64, QList<qint64>> children;
    for (auto entry = parents.cbegin(); entry != parents.cend(); ++entry) {
        const qint64 parent = parents.contains(entry.value()) ? entry.value() : parentProcess(entry.key());
        children[parent] << entry.key();
    }
    QList<qint64> found;
    QList<qint64> next = children.value(::getpid());
    QSet<qint64> seen; // read at different moments, a number may have been reused
    while (!next.isEmpty()) {
        const qint64 pid = next.takeFirst();
        if (seen.contains(pid))
            continue;
        seen << pid;
        if (living.contains(pid) && (needle.isEmpty() || commandLine(pid).join(QLatin1Char(' ')).contains(needle)))
            found << pid;
        next << children.value(pid);
    }
    return found;
}

qint64 parentProcess(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> children;
    for (qint64 pid : allProcesses()) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields[1].toLongLong() == parent && fields[0] != "Z")
            children << pid;
    }
    return children;
}

QList<qint64> waitUntilGone(const QString &needle, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QList<qint64> left = processesMatching(needle);
    while (!left.isEmpty() && timer.elapsed() < ms) {
        QThread::msleep(50);
        left = processesMatching(needle);
    }
    return left;
}

// Reaps every child of this process that has ended.
static void reapEndedChildren()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

Subreaper::Subreaper()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        qFatal("cannot become a child subreaper: %s", strerror(errno));
}

Subreaper::~Subreaper()
{
    reapEndedChildren();
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

QList<qint64> Subreaper::waitUntilNoneLeft(int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        reapEndedChildren();
        const QList<qint64> left = descendants();
        if (left.isEmpty() || timer.elapsed() >= ms)
            return left;
        QThread::msleep(50);
    }
}

QByteArray pathWithoutChromedriver()
{
    QStringList kept;
    for (const QString &folder : QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':')))
        if (!QFileInfo::exists(folder + QStringLiteral("/chromedriver")))
            kept << folder;
    return kept.join(QLatin1Char(':')).toLocal8Bit();
}

QByteArray pathWithoutChromedriver(const QString &browserFolder)
{
    for (const QString &folder : QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'))) {
        if (!QFileInfo::exists(folder + QStringLiteral("/chromedriver")))
            continue;
        for (const char *browser : {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
            const QString program = folder + QLatin1Char('/') + QLatin1String(browser);
            if (QFileInfo::exists(program))
                QFile::link(program, browserFolder + QLatin1Char('/') + QLatin1String(browser));
        }
    }
    return browserFolder.toLocal8Bit() + ':' + pathWithoutChromedriver();
}

FakeDriverOnPath::FakeDriverOnPath(const QString &fakeDriver, const QByteArray &mode)
    : path_(qgetenv("PATH"))
{
    QProcess real;
    real.start(QStringLiteral("chromedriver"), {QStringLiteral("--version")});
    real.waitForFinished();
    const QList<QByteArray> words = real.readAllStandardOutput().split(' ');
    qputenv("FAKE_DRIVER_VERSION", words.value(1));
    qputenv("FAKE_DRIVER_MODE", mode);
    QFile::link(fakeDriver, folder_.filePath(QStringLiteral("chromedriver")));
    qputenv("PATH", folder_.path().toLocal8Bit() + ':' + path_);
}

FakeDriverOnPath::~FakeDriverOnPath()
{
    qputenv("PATH", path_);
    qunsetenv("FAKE_DRIVER_MODE");
    qunsetenv("FAKE_DRIVER_VERSION");
}

} // namespace testsupport
