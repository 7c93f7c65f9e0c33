#include "TestSupport.h"

#include "automation/system/ChildProcess.h"

#include <QtTest>

#include <unistd.h>

using namespace testsupport;

namespace {

// What a descriptor refers to ("pipe:[123]", "/dev/null", ...).
QString objectOf(const QString &link)
{
    char target[256];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
}

// What each descriptor of a process refers to.
QStringList heldObjects(qint64 pid)
{
    const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
    QStringList objects;
    for (const QString &fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        objects << objectOf(folder + fd);
    return objects;
}

// Whether the process sits in its sleep: its loader and start-up have opened and closed
// what they needed, so its descriptors no longer change.
bool isAsleep(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("nanosleep");
}

} // namespace

class TestChildProcess : public QObject {
    Q_OBJECT

private slots:
    // A descriptor some library of ours left without close-on-exec must not live on in the
    // driver (and so in its browser): whoever waits for that pipe's end would wait as long as
    // the browser runs, as D-Bus's autolaunch did while the window was being built.
    void theChildKeepsNoDescriptorOfOurs()
    {
        int leaky[2];
        QVERIFY(::pipe(leaky) == 0);
        const QString ours = objectOf(QStringLiteral("/proc/self/fd/%1").arg(leaky[1]));
        QVERIFY(ours.startsWith(QLatin1String("pipe:")));

        ChildProcess child("/bin/sleep", {"600"});
        // Its standard input and outputs, once its start-up has closed what it read.
        QTRY_VERIFY(isAsleep(child.id()));
        QCOMPARE(heldObjects(child.id()).size(), 3);
        QVERIFY(!heldObjects(child.id()).contains(ours));
        // The watchdog keeps only its own pipe, once it has closed the rest.
        const QList<qint64> helpers = childProcesses(QCoreApplication::applicationPid());
        QCOMPARE(helpers.size(), 2);
        for (qint64 helper : helpers)
            QTRY_VERIFY(!heldObjects(helper).contains(ours));

        child.stop();
        ::close(leaky[0]);
        ::close(leaky[1]);
    }
};

QTEST_GUILESS_MAIN(TestChildProcess)
#include "test_child_process.moc"
