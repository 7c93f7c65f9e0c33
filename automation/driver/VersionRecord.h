#pragma once

#include <functional>
#include <string>

// The versions of programs already asked, kept in a small file and keyed on each program's
// path, size and modification time: an update changes those, and so asks again. Asking a
// browser takes a fifth of a second; this keeps that off every start but the first after an update.
class VersionRecord {
public:
    // `file` may not exist yet; it is written when a new version is learnt.
    explicit VersionRecord(std::string file);

    // The recorded version of `program`, or read(program) when none is recorded for its
    // current size and time (and then recorded, when not empty).
    std::string versionOf(const std::string &program, const std::function<std::string(const std::string &)> &read);

private:
    std::string file_;
};
