#include "automation/driver/BrowserStart.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/driver/DriverFetch.h"
#include "automation/system/ProfileFolder.h"

namespace {

std::unique_ptr<BrowserSession> startWith(const std::string &driver, const BrowserSettings &settings,
                                          const std::string &startAddress, CommandAbandon *abandon)
{
    const std::string folder = settings.profileFolder.empty() ? defaultProfileFolder() : settings.profileFolder;
    // Another browser on the profile would take this one's start as its own new window.
    const std::string holder = profileHolder(folder);
    if (!holder.empty())
        throw WebDriverError("",
                             "the browser profile " + folder + " is in use by " + holder
                                 + ", most likely another Quenvara. Close it, then start Quenvara again.");
    const std::string profile = profileArgumentFor(folder);
    return std::make_unique<BrowserSession>(browserArguments(profile), startAddress, driver, abandon);
}

// The browser's version when the driver refused it as one it does not support
// ("This version of ChromeDriver only supports Chrome version 100\nCurrent browser version is
// 156.0.8078.149 with binary path ..."); empty for any other failure.
ChromeVersion refusedBrowser(const WebDriverError &error)
{
    const std::string text = error.what();
    const size_t current = text.find("Current browser version is");
    if (text.find("only supports Chrome version") == std::string::npos || current == std::string::npos)
        return {};
    return ChromeVersion::parse(text.substr(current));
}

} // namespace

std::unique_ptr<BrowserSession> startBrowser(const BrowserSettings &settings, const std::string &startAddress,
                                             CommandAbandon *abandon)
{
    const DriverChoice choice = chooseDriver(settings);
    if (choice.driver.empty())
        throw WebDriverError(
            "", noFittingDriverMessage(choice, settings, "it was not fetched at start-up; start Quenvara again"));
    try {
        return startWith(choice.driver, settings, startAddress, abandon);
    } catch (const WebDriverError &error) {
        // A driver that could not be checked beforehand (the browser's version was unknown, or
        // the record was stale) refused this browser: once more with one that fits.
        const ChromeVersion browser = refusedBrowser(error);
        if (browser.empty())
            throw;
        DriverChoice retry = chooseDriver(settings, browser, choice.driver);
        if (retry.driver.empty()) {
            try {
                retry.driver = fetchDriver(retry, settings, {});
            } catch (const WebDriverError &fetchError) {
                throw WebDriverError("",
                                     "The driver " + choice.driver + " does not support this browser (version "
                                         + browser.text() + "). " + fetchError.what());
            }
        }
        return startWith(retry.driver, settings, startAddress, abandon);
    }
}
