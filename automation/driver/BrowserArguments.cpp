#include "automation/driver/BrowserArguments.h"

#include "automation/system/ProfileFolder.h"

std::vector<std::string> browserArguments(const std::string &profileArgument)
{
    return {"--silent",     "--disable-notifications",  "--disable-infobars",
            "--no-sandbox", "--disable-popup-blocking", profileArgument};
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
