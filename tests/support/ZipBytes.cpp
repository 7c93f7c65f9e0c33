#include "ZipBytes.h"

#include <zip.h>

#include <stdexcept>

QByteArray zipOf(const QVector<QPair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive)
        throw std::runtime_error(std::string("cannot make a zip: ") + zip_error_strerror(&error));
    zip_error_fini(&error);
    zip_source_keep(target); // read back after zip_close
    for (const auto &entry : entries) {
        // libzip reads the bytes at zip_close, so they must live until then: entries does.
        zip_source_t *data = zip_source_buffer(archive, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        const zip_int64_t index = data ? zip_file_add(archive, entry.first.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8)
                                       : -1;
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            throw std::runtime_error(std::string("cannot add to a zip: ") + zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error(std::string("cannot write a zip: ") + zip_strerror(archive));

    QByteArray bytes;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        bytes.resize(int(zip_source_tell(target)));
        zip_source_seek(target, 0, SEEK_SET);
        bytes.resize(int(zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()))));
        zip_source_close(target);
    }
    zip_source_free(target);
    return bytes;
}
