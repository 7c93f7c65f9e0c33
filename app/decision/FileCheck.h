#pragma once

#include <QString>

// What WhatsApp takes a file as, by what its content shows rather than its name.
enum class FileKind { Document, Picture, Video };

// The file's kind by its first bytes: JPEG, PNG, GIF and WebP pictures; MP4, 3GP, QuickTime,
// WebM and Matroska videos; anything else, or a file that cannot be read, a document.
FileKind fileKindOf(const QString &path);

// The largest picture or video WhatsApp sends as such (a larger one goes as a document), and the
// largest document, as WhatsApp's own help gives them.
inline constexpr qint64 kLargestMedia = 16LL * 1024 * 1024;
inline constexpr qint64 kLargestDocument = 2LL * 1024 * 1024 * 1024;

// Why the file cannot be sent, for the operator ("it does not exist"), or empty when it can: it
// must be a regular file, readable, neither empty nor larger than WhatsApp's largest document.
QString whyUnusable(const QString &path);
