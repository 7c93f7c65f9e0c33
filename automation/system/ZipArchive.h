#pragma once

#include "automation/AutomationErrors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct zip; // libzip's archive

// A zip archive that cannot be read: not a zip, damaged, or an entry that does not unpack.
class ZipError : public WebDriverError {
public:
    explicit ZipError(const std::string &message)
        : WebDriverError("", message)
    {
    }
};

// A zip archive held in memory, open for reading through libzip. Its entries are only ever
// unpacked into memory: their names never become paths.
class ZipArchive {
public:
    // Opens `bytes` as a zip archive. Throws ZipError when they are none or their index is damaged.
    explicit ZipArchive(std::string bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // The names of its files, in the archive's order; folders are left out.
    const std::vector<std::string> &fileNames() const { return fileNames_; }

    // The unpacked bytes of the file `name`, or nothing when they are more than `maxBytes`. They
    // are counted as they unpack, since the size an archive declares may be a lie: no more than
    // maxBytes + 1 bytes are ever held. Throws ZipError when there is no such file, or it does
    // not unpack whole to the size and checksum the archive declares (damaged, encrypted, a
    // method libzip lacks).
    std::optional<std::string> read(const std::string &name, std::size_t maxBytes) const;

private:
    std::string bytes_; // libzip reads them in place
    zip *archive_ = nullptr;
    std::vector<std::string> fileNames_;
};
