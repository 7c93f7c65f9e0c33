#pragma once

#include "automation/AutomationErrors.h"

#include <string>

// A private folder that is not the current user's alone: someone else owns it, others may open
// it, or it is a link or a file. The message names the folder, says what was found and what
// the operator can do about it.
class PrivateFolderError : public WebDriverError {
public:
    explicit PrivateFolderError(const std::string &message)
        : WebDriverError("", message)
    {
    }
};

// The browser profile's folder: C:\tolvarek on Windows, "tolvarek" in the user's home elsewhere.
// Throws WebDriverError when there is no home.
std::string defaultProfileFolder();

// Creates `folder`, and any missing parent, so that only the current user may open it: mode
// 0700 on POSIX; on Windows an access list of its own, not inherited, that admits the user,
// SYSTEM and Administrators, as Windows' own profile folders do. Throws WebDriverError when it
// cannot be created.
// A folder that already exists is not changed, but it must be the current user's alone, since
// what it holds (the signed-in session, the run journal) is: a folder, not a link, owned by the
// user (on Windows also Administrators while the user runs as one), that no one else may open
// (POSIX: no group or other bits; Windows: its access list admits no one but the user, SYSTEM
// and Administrators). Otherwise throws PrivateFolderError.
void createPrivateFolder(const std::string &folder);

// Who holds the browser profile in `folder` by the lock the browser keeps there while it runs
// ("process 1234"), or empty when no running browser does. On POSIX the lock names a process,
// but only the browser answering on the profile's socket holds it: a lock left by a browser
// that was killed is stale, whatever process has its number by now.
std::string profileHolder(const std::string &folder);
