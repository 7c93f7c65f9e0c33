#pragma once

#include <string>

// The browser profile's folder: C:\tolvarek on Windows, "tolvarek" in the user's home elsewhere.
// Throws WebDriverError when there is no home.
std::string defaultProfileFolder();

// Creates `folder`, and any missing parent, so that only the current user may open it: mode
// 0700 on POSIX; on Windows an access list of its own, not inherited, that admits the user,
// SYSTEM and Administrators, as Windows' own profile folders do. A folder that already exists
// is left as it is. Throws WebDriverError when it cannot be created.
void createPrivateFolder(const std::string &folder);

// Who holds the browser profile in `folder` by the lock the browser keeps there while it runs
// ("process 1234"), or empty when no running browser does.
std::string profileHolder(const std::string &folder);
