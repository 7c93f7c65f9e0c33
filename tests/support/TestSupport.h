#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers shared by the tests that run a real browser.
namespace testsupport {

// Ids of the running processes whose command line contains `needle` (Linux /proc), machine-wide:
// `needle` must be something only this test's processes carry, such as its own profile folder,
// never a program's name, or another program's browser is taken for ours.
QList<qint64> processesMatching(const QString &needle);

// The running processes descended from this one (its children, theirs, and so on) whose command
// line contains `needle`; all of them when it is empty. A process whose parent has ended stays a
// descendant only while a Subreaper lives.
QList<qint64> descendants(const QString &needle = QString());

// The command-line arguments of a process.
QStringList commandLine(qint64 pid);

// The parent of a process, or 0.
qint64 parentProcess(qint64 pid);

// The children of a process.
QList<qint64> childProcesses(qint64 parent);

// Waits up to `ms` until no process matches `needle` as processesMatching() reads it; returns
// those that remain. A browser of a dozen processes can take seconds to end on a busy machine.
QList<qint64> waitUntilGone(const QString &needle, int ms = 30000);

// While it lives, this process is a child subreaper (Linux): a descendant whose parent ends is
// re-parented to it rather than to init. Chromium's processes outlive their parents, and its
// crash handlers start in sessions of their own, so only then do they all stay descendants(),
// told apart from another program's browser by ancestry.
class Subreaper {
public:
    Subreaper();
    ~Subreaper();
    Subreaper(const Subreaper &) = delete;
    Subreaper &operator=(const Subreaper &) = delete;

    // Waits up to `ms` until this process has no descendant left; returns those that remain.
    // It reaps every child that ends, the adopted ones included: left unreaped, they would stay
    // in their process groups, which the program's watchdog waits to see empty. So every child
    // this process started itself must have been waited for by its owner first.
    QList<qint64> waitUntilNoneLeft(int ms = 30000);
};

// PATH with every folder that holds a chromedriver left out.
QByteArray pathWithoutChromedriver();
// The same, with `browserFolder` added, where the browsers of the folders left out are linked:
// the driver is hidden, the browser is not.
QByteArray pathWithoutChromedriver(const QString &browserFolder);

// While it lives, the program finds the stand-in driver `fakeDriver` (tests/support/
// fake_chromedriver) first on PATH, claiming the real driver's version so that it is taken.
// In `mode` "idle" it plays a browser in which every element is there at once and every command
// succeeds: for tests of the window whose subject is not the browser, at a fraction of a real
// browser's start. Other modes are fake_chromedriver's own.
class FakeDriverOnPath {
public:
    explicit FakeDriverOnPath(const QString &fakeDriver, const QByteArray &mode = "idle");
    ~FakeDriverOnPath();
    FakeDriverOnPath(const FakeDriverOnPath &) = delete;
    FakeDriverOnPath &operator=(const FakeDriverOnPath &) = delete;

    // The folder on PATH that holds it, for logs of its own.
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QByteArray path_;
};

} // namespace testsupport
