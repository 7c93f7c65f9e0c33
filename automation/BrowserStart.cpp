#include "automation/BrowserStart.h"

#include "automation/BrowserArguments.h"

std::unique_ptr<BrowserSession> startBrowser(const Settings &settings)
{
    const std::string profile = settings.profileFolder.empty() ? defaultProfileArgument()
                                                               : profileArgumentFor(settings.profileFolder);
    return std::make_unique<BrowserSession>(browserArguments(profile), page::startAddress(settings.baseAddress));
}

bool reopenIfGone(std::unique_ptr<BrowserSession> &driver, const Settings &settings)
{
    if (driver && driver->isAlive())
        return false;
    // The old session's driver and whatever is left of its browser end first: the profile
    // can serve one browser only.
    driver.reset();
    driver = startBrowser(settings);
    return true;
}
