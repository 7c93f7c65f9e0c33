#include "automation/system/ProfileFolder.h"

#include "automation/AutomationErrors.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The user's name for a user id, or the id itself when it has none.
std::string userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name) + ", user id " + std::to_string(uid);
    return "user id " + std::to_string(uid);
}

// `path` as a shell reads it back, for a command the operator may copy.
std::string shellWord(const std::string &path)
{
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/.+-")
        == std::string::npos)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Throws PrivateFolderError unless `folder` is a folder of the current user's that no one else
// may open. lstat, so that a link, which may lead anywhere, is refused rather than followed.
void requireOwnFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back(); // "link/" would be read through the link
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throw WebDriverError("", "cannot read the private folder " + folder + ": " + std::strerror(errno));
    if (S_ISLNK(status.st_mode))
        throw PrivateFolderError(folder + " is a symbolic link, not a folder of your own, so what it leads to may "
                                 + "be open to others. Remove the link; Quenvara then creates the folder anew, for "
                                 + "you alone.");
    if (!S_ISDIR(status.st_mode))
        throw PrivateFolderError(folder + " is a file, not a folder. Move it away; Quenvara then creates the folder, "
                                 + "for you alone.");
    if (status.st_uid != ::geteuid())
        throw PrivateFolderError(folder + " belongs to another user (" + userName(status.st_uid)
                                 + "), who can read what Quenvara keeps there. Remove it, or make it yours alone.");
    const mode_t mode = status.st_mode & 0777;
    if (mode & 077) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", unsigned(mode));
        throw PrivateFolderError(folder + " can be opened by other users (mode " + octal
                                 + "), so they may read what Quenvara keeps there. Make it yours alone (chmod 700 "
                                 + shellWord(folder) + "), or remove it.");
    }
}

// A socket descriptor, closed however the question ends.
struct Socket {
    const int fd;
    Socket()
        : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
};

// Whether a browser listens on the socket that the profile's "SingletonSocket" links to, as a
// second browser on the profile asks before it starts. A running browser is answered for by the
// system even while it is busy; after it died the link dangles (the temporary folder is gone) or
// no one listens there. Only connecting is asked: a message would open a window there.
bool browserAnswers(const std::string &folder)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink(std::filesystem::path(folder) / "SingletonSocket",
                                                               error);
    if (error)
        return false;
    if (path.is_relative())
        path = std::filesystem::path(folder) / path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof address.sun_path)
        return false; // no one can listen at a name that does not fit a socket's address
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const Socket socket;
    if (socket.fd < 0)
        return true; // cannot ask: the lock stands
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    // Refused, or nothing at that name: no one there. Anything else (a full queue of
    // connections, no leave to ask) lets the lock stand.
    return errno != ECONNREFUSED && errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

} // namespace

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
    requireOwnFolder(folder);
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
    // The number alone proves nothing: after a crash or a power cut it may have gone to any
    // process, a browser too. The browser that holds the lock answers on its socket.
    if (pid <= 0 || !browserAnswers(folder))
        return {};
    return "process " + std::to_string(pid);
}
