#pragma once

#include <QString>
#include <QStringList>

// Helpers shared by the tests that run a real browser.
namespace testsupport {

// Ids of the running processes whose command line contains `needle` (Linux /proc).
QList<qint64> processesMatching(const QString &needle);

// The command-line arguments of a process.
QStringList commandLine(qint64 pid);

// The parent of a process, or 0.
qint64 parentProcess(qint64 pid);

// The children of a process.
QList<qint64> childProcesses(qint64 parent);

// Waits up to `ms` until no process matches; returns those that remain.
QList<qint64> waitUntilGone(const QString &needle, int ms = 5000);

// PATH with every folder that holds a chromedriver left out.
QByteArray pathWithoutChromedriver();
// The same, with `browserFolder` added, where the browsers of the folders left out are linked:
// the driver is hidden, the browser is not.
QByteArray pathWithoutChromedriver(const QString &browserFolder);

} // namespace testsupport
