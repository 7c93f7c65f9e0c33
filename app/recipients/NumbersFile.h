#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A numbers file that cannot be read; what() names the file and the cause.
class NumbersFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The entries of a numbers file's text: one per line (LF, CR LF or CR), trimmed of Unicode
// white space, blank lines skipped, in file order.
QStringList parseNumbers(const QString &text);

// Reads and decodes a numbers file: in the encoding its byte order mark names (UTF-8, UTF-16
// LE or BE), else in the system's locale encoding. Throws NumbersFileError when the file
// cannot be opened or is not text in that encoding.
QStringList readNumbersFile(const QString &path);
