#include "automation/system/ProfileFolder.h"

#include "automation/AutomationErrors.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

std::string profileHolder(const std::string &folder)
{
    // The browser's lock is a symbolic link whose target is "<host>-<pid>".
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(std::filesystem::path(folder) / "SingletonLock", error);
    const size_t dash = target.rfind('-');
    if (error || dash == std::string::npos)
        return {};
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || target.substr(0, dash) != host)
        return {};
    const long pid = std::strtol(target.c_str() + dash + 1, nullptr, 10);
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return {}; // a lock left by a browser that is gone: the browser takes it over
    // Its number may since have gone to another program.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (comm && std::getline(comm, name) && name.find("chrom") == std::string::npos)
        return {};
    return "process " + std::to_string(pid);
}
