#include "automation/system/ProfileFolder.h"

#include "automation/AutomationErrors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string defaultProfileFolder()
{
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        throw WebDriverError("", "HOME is not set, so there is no place for the browser profile");
    return (std::filesystem::path(home) / "tolvarek").string();
}

void createPrivateFolder(const std::string &folder)
{
    const std::filesystem::path path(folder);
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    // Created with its final mode, so it is never open to others, not even for a moment.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw WebDriverError("", "cannot create the private folder " + folder + ": " + std::strerror(errno));
}
