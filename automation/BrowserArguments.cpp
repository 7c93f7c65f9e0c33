#include "automation/BrowserArguments.h"

#include "automation/AutomationErrors.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> browserArguments(const std::string &profileArgument)
{
    return {"--silent",     "--disable-notifications",  "--disable-infobars",
            "--no-sandbox", "--disable-popup-blocking", profileArgument};
}

std::string defaultProfileArgument()
{
#ifdef _WIN32
    return "user-data-dir=C:\\tolvarek";
#else
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        throw WebDriverError("", "HOME is not set, so there is no place for the browser profile");
    return profileArgumentFor((fs::path(home) / "tolvarek").string());
#endif
}

std::string profileArgumentFor(const std::string &folder)
{
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (!error)
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
            throw WebDriverError("", "cannot create the browser profile folder " + folder + ": " + error.message());
    }
    return "user-data-dir=" + folder;
}
