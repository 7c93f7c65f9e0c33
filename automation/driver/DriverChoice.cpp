/*
 * Picks a driver for the installed browser from what is on this machine, and words the failure
 * when there is none. chooseDriver() settles the browser's version, gathers candidates by place,
 * fills in the versions still missing and makes two passes over the list, first for the same
 * build, then for the same major version. Within a pass the earliest candidate wins, so the list
 * order is the order of preference. The drivers it passes over are kept in the result for
 * noFittingDriverMessage() to name.
 */
#include "automation/driver/DriverChoice.h"

#include "automation/driver/DriverCache.h"
#include "automation/driver/InstalledBrowser.h"
#include "automation/driver/VersionRecord.h"
#include "automation/system/ProgramOutput.h"
#include "automation/webdriver/DriverProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// Given to VersionRecord::versionOf() as the way to ask a driver; it returns the raw output, and
// the caller parses it.
std::string driverVersion(const std::string &program)
{
    return programOutput(program, {"--version"});
}

// The pointer leads into `candidates`, so that vector must not change while the result is in use.
// For browser 156.0.8078.149, a driver 156.0.8078.20 matches either way, but 156.0.8100.3 only
// with `sameBuild` false.
const DriverCandidate *firstMatching(const std::vector<DriverCandidate> &candidates, const ChromeVersion &browser,
                                     bool sameBuild)
{
    for (const DriverCandidate &candidate : candidates) {
        if (candidate.version.major == browser.major && (!sameBuild || candidate.version.sameBuild(browser)))
            return &candidate;
    }
    return nullptr;
}

} // namespace

std::vector<DriverCandidate> installedDrivers(const std::string &skip)
{
    const QString name = QString::fromLatin1(DriverProcess::executableName());
    std::vector<DriverCandidate> found;
    const auto add = [&](const QString &path, const char *place) {
        const std::string program = QDir::toNativeSeparators(path).toStdString();
        // findExecutable() gives an empty path when it finds nothing. The comparison is made on
        // the native form, so `skip` has to be a path in that form, as this function returns it.
        if (!path.isEmpty() && program != skip)
            found.push_back({program, place, {}});
    };
    // applicationDirPath() needs an application object; without one, only PATH is searched.
    if (QCoreApplication::instance())
        add(QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()}), "beside Quenvara");
    add(QStandardPaths::findExecutable(name), "on PATH");
    return found;
}

std::string installedDriver()
{
    const std::vector<DriverCandidate> found = installedDrivers();
    return found.empty() ? std::string() : found.front().program;
}

DriverChoice chooseDriver(const BrowserSettings &settings, const ChromeVersion &browser, const std::string &skip)
{
    const DriverCache cache(settings);
    VersionRecord record(cache.recordFile());
    DriverChoice choice;
    choice.browser = installedbrowser::find();
    choice.browserVersion = browser;
    // A version handed in by the caller wins, and the browser is not asked then.
    if (choice.browserVersion.empty() && !choice.browser.empty())
        choice.browserVersion = ChromeVersion::parse(record.versionOf(choice.browser, installedbrowser::readVersion));

    // The cached drivers go to the end of the list, so one beside the program or on PATH wins over
    // a cached one that fits equally well.
    std::vector<DriverCandidate> candidates = installedDrivers(skip);
    for (const DriverCache::Entry &entry : cache.entries()) {
        if (entry.program != skip)
            candidates.push_back({entry.program, "in Quenvara's driver folder", entry.version});
    }
    // With nothing to compare against, the candidates' versions are not read and `passedOver`
    // stays empty. If there is no candidate either, needsFetch() is false, since a fetch needs the
    // browser's version.
    if (choice.browserVersion.empty()) {
        if (!candidates.empty())
            choice.driver = candidates.front().program;
        return choice;
    }
    for (DriverCandidate &candidate : candidates) {
        // Cached drivers have their version from the folder name, so only the others are looked
        // up.
        if (candidate.version.empty())
            candidate.version = ChromeVersion::parse(record.versionOf(candidate.program, driverVersion));
    }
    // For browser 156.0.8078.149, with 156.0.8100.3 on PATH and 156.0.8078.20 in the cache, this
    // pass takes the cached one although it comes later in the list. Without it, the pass by major
    // version would take the one on PATH.
    const DriverCandidate *fits = firstMatching(candidates, choice.browserVersion, true);
    if (!fits)
        fits = firstMatching(candidates, choice.browserVersion, false);
    if (fits)
        choice.driver = fits->program;
    // A driver that gave no version has major 0 and is listed here too. One of the right major
    // version that merely lost to a better candidate is not.
    for (const DriverCandidate &candidate : candidates) {
        if (candidate.version.major != choice.browserVersion.major)
            choice.passedOver.push_back(candidate);
    }
    return choice;
}

std::string noFittingDriverMessage(const DriverChoice &choice, const BrowserSettings &settings, const std::string &why)
{
    const std::string name = DriverProcess::executableName();
    const std::string advice = installedbrowser::driverPackageAdvice();
    // Constructing a DriverCache only works out its paths; it creates no folder.
    const std::string cacheFolder
        = QDir::toNativeSeparators(QString::fromStdString(DriverCache(settings).folder())).toStdString();
    std::string text;
    // provideDriver() gets here without having tried a download, so this text makes no use of
    // `why`.
    if (choice.browserVersion.empty()) {
        text = name
            + " was not found beside Quenvara or on PATH, and no Chrome was found to get a matching one for "
              "(looked for "
            + installedbrowser::placesLooked()
            + "). Install Chrome, then start Quenvara "
              "again: it downloads the matching ChromeDriver itself.";
        if (!advice.empty())
            text += " Or install ChromeDriver yourself (" + advice + ").";
        return text;
    }
    const ChromeVersion &browser = choice.browserVersion;
    text = "The browser " + choice.browser + " is version " + browser.text() + " and needs ChromeDriver "
        + std::to_string(browser.major) + ", and none was found.";
    for (const DriverCandidate &driver : choice.passedOver) {
        text += " Passed over: " + driver.program + " " + driver.place + ", which reports "
            + (driver.version.empty() ? std::string("no version") : "version " + driver.version.text()) + ".";
    }
    text += " Quenvara could not download it: " + why + ".";
    text += " Get ChromeDriver " + browser.text() + " for " + installedbrowser::driverPlatform() + " from "
        + settings.driverIndexAddress;
    if (!advice.empty())
        text += " (" + advice + ")";
    text += " and put " + name + " beside Quenvara or in a folder on PATH. Quenvara keeps the drivers it downloads in "
        + cacheFolder + ".";
    return text;
}
