#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

class QFile;

// A numbers file that cannot be read; what() names the file and the cause.
class NumbersFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most rows a list, and cells a row of it, that Quenvara reads. The readers count them as
// they read: a few hundred kilobytes of zip can hold millions of rows, and such a list is refused
// before they are built in memory.
constexpr int maxListRows = 1000000;
constexpr int maxRowCells = 1000;

// A list beyond those limits. what() names no file; the readers of files throw named() instead.
class ListTooLarge : public NumbersFileError {
public:
    explicit ListTooLarge(const QString &cause);
    NumbersFileError named(const QString &path) const;

private:
    QString cause_; // "holds more than 1,000,000 rows; Quenvara reads at most ..."
};

// Throws ListTooLarge when a list that has read `rows` rows (`lines` of a text file) reads one
// more.
void checkRoomForRow(int rows, const QString &unit = QStringLiteral("rows"));

// Throws ListTooLarge when a row holds `cells` cells, beyond maxRowCells; `row` is its number in
// the file, as a spreadsheet shows it.
void checkRowCells(int cells, int row);

// The entries of a numbers file's text: one per line (LF, CR LF or CR), trimmed of Unicode
// white space, blank lines skipped, in file order. Throws ListTooLarge beyond maxListRows entries.
QStringList parseNumbers(const QString &text);

// Reads and decodes a numbers file: in the encoding its byte order mark names (UTF-8, UTF-16
// LE or BE), else as UTF-8 when it is valid UTF-8, else in the system's locale encoding. Throws
// NumbersFileError when the file cannot be opened, is 2 GB or larger, is UTF-16 without a byte
// order mark, is not text in that encoding, or holds more than maxListRows entries.
QStringList readNumbersFile(const QString &path);

// The whole text of a numbers file, read and decoded as readNumbersFile does; for the readers of
// other text formats, so that every list file is decoded alike.
QString readNumbersText(const QString &path);

// Opens file, named by its file name, for reading; throws NumbersFileError when it is a folder,
// cannot be opened, or is 2 GB or larger (Qt 5 reads no more into memory at once).
void openNumbersFile(QFile &file);

// The error for a file that was read but holds nothing to load; `cause` says why ("it holds only
// a header row").
NumbersFileError nothingToLoad(const QString &path, const QString &cause);
