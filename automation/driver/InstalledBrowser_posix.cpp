#include "automation/driver/InstalledBrowser.h"

#include "automation/system/ProgramOutput.h"

#include <QStandardPaths>
#include <QString>

namespace {

const char *const kNames[] = {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"};

} // namespace

namespace installedbrowser {

std::string find()
{
    for (const char *name : kNames) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path.toStdString();
    }
    return {};
}

std::string placesLooked()
{
    return "google-chrome, google-chrome-stable, chromium and chromium-browser on PATH";
}

std::string readVersion(const std::string &program)
{
    return programOutput(program, {"--version"});
}

const char *driverPlatform()
{
    return "linux64";
}

std::string driverPackageAdvice()
{
    return "on Debian: apt-get install chromium-driver";
}

} // namespace installedbrowser
