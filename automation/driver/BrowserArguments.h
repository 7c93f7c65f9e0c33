#pragma once

#include <string>
#include <vector>

// The browser's start arguments, in this order; the profile argument comes last. The sandbox,
// the browser's guard against the pages it shows, is turned off only where it cannot work
// (see BrowserSandbox.h).
std::vector<std::string> browserArguments(const std::string &profileArgument);
// The same, with the sandbox on or off as told.
std::vector<std::string> browserArguments(const std::string &profileArgument, bool sandboxed);

// "user-data-dir=C:\tolvarek" on Windows, elsewhere the folder "tolvarek" in the user's home;
// created for the current user alone if missing, since it holds the signed-in web session.
std::string defaultProfileArgument();

// "user-data-dir=<folder>", creating the folder for the current user alone if it is missing.
std::string profileArgumentFor(const std::string &folder);
