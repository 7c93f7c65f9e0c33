#include "automation/system/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

} // namespace

ZipArchive::ZipArchive(std::string bytes)
    : bytes_(std::move(bytes))
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source)
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        // Until the archive is open, the source is still ours to free.
        zip_source_free(source);
        const std::string cause = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError("it is not a zip archive, or a damaged one (" + cause + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *name = zip_get_name(archive_, zip_uint64_t(index), 0);
        if (name && *name && name[std::char_traits<char>::length(name) - 1] != '/')
            fileNames_.emplace_back(name);
    }
}

ZipArchive::~ZipArchive()
{
    zip_discard(archive_);
}

std::optional<std::string> ZipArchive::read(const std::string &name, std::size_t maxBytes) const
{
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0)
        throw ZipError("it holds no " + name);
    const std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, zip_uint64_t(index), 0));
    if (!file)
        throw ZipError("its entry " + name + " cannot be unpacked (" + zip_strerror(archive_) + ")");

    // Grown as the bytes come, never beyond the limit, whatever the archive declares.
    const std::size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    constexpr std::size_t firstChunk = 64 * 1024;
    std::string data;
    std::size_t size = 0;
    for (;;) {
        if (size == data.size())
            data.resize(std::min(limit, std::max(firstChunk, 2 * size)));
        const zip_int64_t got = zip_fread(file.get(), &data[size], data.size() - size);
        if (got < 0)
            throw ZipError("its entry " + name + " is damaged (" + zip_file_strerror(file.get()) + ")");
        if (got == 0)
            break;
        size += std::size_t(got);
        if (size >= limit)
            return std::nullopt;
    }
    data.resize(size);

    // libzip checks the checksum but not the size: an entry that unpacks to more or less than its
    // index says is not what was packed.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size != size)
        throw ZipError("its entry " + name + " is damaged (it unpacks to " + std::to_string(size)
                       + " bytes, where the archive says " + std::to_string(stat.size) + ")");
    return data;
}
