#include "automation/driver/BrowserArguments.h"

#include "automation/system/BrowserSandbox.h"
#include "automation/system/ProfileFolder.h"

std::vector<std::string> browserArguments(const std::string &profileArgument)
{
    return browserArguments(profileArgument, !browserSandboxUnavailable());
}

std::vector<std::string> browserArguments(const std::string &profileArgument, bool sandboxed)
{
    std::vector<std::string> arguments{"--silent", "--disable-notifications", "--disable-infobars"};
    if (!sandboxed)
        arguments.emplace_back("--no-sandbox");
    arguments.emplace_back("--disable-popup-blocking");
    arguments.push_back(profileArgument);
    return arguments;
}

std::string defaultProfileArgument()
{
    return profileArgumentFor(defaultProfileFolder());
}

std::string profileArgumentFor(const std::string &folder)
{
    createPrivateFolder(folder);
    return "user-data-dir=" + folder;
}
