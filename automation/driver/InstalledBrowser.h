#pragma once

#include <string>
#include <vector>

// Where this platform keeps Chrome, how to read its version without starting it, and what to
// tell an operator who has to get a driver by hand. Defined in InstalledBrowser_posix.cpp or
// InstalledBrowser_windows.cpp.
namespace installedbrowser {

// The installed browser's program, or empty when none is found.
std::string find();
// Where find() looked, for a message.
std::string placesLooked();
// The browser's version text ("156.0.8078.149"), read from the program without opening a
// window; empty when it cannot be read. May take a fifth of a second (Linux): callers keep it
// off the start-up path through the version record.
std::string readVersion(const std::string &program);

// The Chrome for Testing platform of this build: "linux64", "win64".
const char *driverPlatform();
// How to install a driver by hand here, for the start-up failure ("" where there is no such way).
std::string driverPackageAdvice();

} // namespace installedbrowser
