#include "app/recipients/NumbersFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>

#include <algorithm>

namespace {

// 1000000 as "1,000,000": the messages are English.
QString figure(int value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

} // namespace

ListTooLarge::ListTooLarge(const QString &cause)
    : NumbersFileError(QStringLiteral("The list %1.").arg(cause).toStdString())
    , cause_(cause)
{
}

NumbersFileError ListTooLarge::named(const QString &path) const
{
    return NumbersFileError(QStringLiteral("\"%1\" %2.").arg(QDir::toNativeSeparators(path), cause_).toStdString());
}

void checkRoomForRow(int rows, const QString &unit)
{
    if (rows >= maxListRows)
        throw ListTooLarge(QStringLiteral("holds more than %1 %2; Quenvara reads at most %1 %2 of a list")
                               .arg(figure(maxListRows), unit));
}

void checkRowCells(int cells, int row)
{
    if (cells > maxRowCells)
        throw ListTooLarge(QStringLiteral("holds more than %1 cells in row %2; Quenvara reads at most %1 cells a row")
                               .arg(figure(maxRowCells), QString::number(row)));
}

QStringList parseNumbers(const QString &text)
{
    QStringList entries;
    int start = 0;
    const int size = text.size();
    while (start <= size) {
        int end = start;
        while (end < size && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QString entry = text.mid(start, end - start).trimmed();
        if (!entry.isEmpty()) {
            checkRoomForRow(int(entries.size()), QStringLiteral("lines"));
            entries << entry;
        }
        if (end < size - 1 && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return entries;
}

void openNumbersFile(QFile &file)
{
    const QString name = QDir::toNativeSeparators(file.fileName());
    if (QFileInfo(file.fileName()).isDir())
        throw NumbersFileError(QStringLiteral("\"%1\" is a folder, not a numbers file.").arg(name).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw NumbersFileError(QStringLiteral("Cannot open \"%1\": %2.").arg(name, file.errorString()).toStdString());
    // Qt 5 reads no more than 2 GB into memory at once; beyond, it would read nothing at all.
    constexpr qint64 maxBytes = qint64(2) * 1024 * 1024 * 1024;
    if (file.size() >= maxBytes)
        throw NumbersFileError(QStringLiteral("\"%1\" is %2 GB; Quenvara reads numbers files of less than 2 GB.")
                                   .arg(name, QString::number(double(file.size()) / (1024 * 1024 * 1024), 'f', 1))
                                   .toStdString());
}

NumbersFileError nothingToLoad(const QString &path, const QString &cause)
{
    return NumbersFileError(
        QStringLiteral("Nothing to load from \"%1\": %2.").arg(QDir::toNativeSeparators(path), cause).toStdString());
}

namespace {

// Many NUL bytes, nearly all at even positions or nearly all at odd ones: UTF-16 text, which
// has one in every ASCII character.
bool looksLikeUtf16(const QByteArray &bytes)
{
    const int sample = std::min(int(bytes.size()), 64 * 1024) & ~1;
    int even = 0, odd = 0;
    for (int i = 0; i < sample; i += 2) {
        even += bytes[i] == '\0';
        odd += bytes[i + 1] == '\0';
    }
    const int more = std::max(even, odd), fewer = std::min(even, odd);
    return more > 0 && 4 * more >= sample && 8 * fewer <= more;
}

struct Decoded {
    QString text;
    bool whole = false; // every byte was text in the encoding: nothing invalid, nothing cut off
};

Decoded decode(QTextCodec *codec, const QByteArray &bytes, int from)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    Decoded decoded;
    decoded.text = codec->toUnicode(bytes.constData() + from, bytes.size() - from, &state);
    decoded.whole = state.invalidChars == 0 && state.remainingChars == 0;
    return decoded;
}

} // namespace

QString readNumbersText(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    openNumbersFile(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() < file.size())
        throw NumbersFileError(QStringLiteral("Cannot read \"%1\": %2.").arg(name, file.errorString()).toStdString());
    // A byte order mark names the encoding beyond doubt (Windows editors write one for "UTF-8
    // with BOM" and "Unicode"). Without one, text that is valid UTF-8 is UTF-8, as editors and
    // Excel's "CSV UTF-8" save it today: a file in a legacy code page is almost never valid
    // UTF-8 once it holds a letter beyond ASCII. Anything else is in the system's code page.
    QByteArray encoding;
    int markSize = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = "UTF-8";
        markSize = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = "UTF-16LE";
        markSize = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = "UTF-16BE";
        markSize = 2;
    } else if (looksLikeUtf16(bytes)) {
        throw NumbersFileError(QStringLiteral("\"%1\" is saved as UTF-16 without a byte order mark; save it as UTF-8.")
                                   .arg(name)
                                   .toStdString());
    }
    QTextCodec *codec = QTextCodec::codecForName(markSize ? encoding : QByteArray("UTF-8"));
    Decoded decoded = decode(codec, bytes, markSize);
    if (!markSize && !decoded.whole) {
        codec = QTextCodec::codecForLocale();
        decoded = decode(codec, bytes, 0);
    }
    const QString encodingName = markSize
        ? QStringLiteral("%1, as its byte order mark says").arg(QString::fromLatin1(encoding))
        : QStringLiteral("UTF-8 or the system's encoding, %1").arg(QString::fromLatin1(codec->name()));

    // NUL is checked on the decoded text: UTF-16 has NUL bytes in every ASCII character, but a
    // NUL character means binary data in any encoding.
    if (decoded.text.contains(QChar(0)))
        throw NumbersFileError(
            QStringLiteral("\"%1\" is not a text file (it holds NUL characters).").arg(name).toStdString());
    if (!decoded.whole)
        throw NumbersFileError(QStringLiteral("\"%1\" is not text in %2.").arg(name, encodingName).toStdString());
    return decoded.text;
}

QStringList readNumbersFile(const QString &path)
{
    try {
        return parseNumbers(readNumbersText(path));
    } catch (const ListTooLarge &tooLarge) {
        throw tooLarge.named(path);
    }
}
