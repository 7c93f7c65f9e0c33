#include "app/recipients/NumbersFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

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
        if (!entry.isEmpty())
            entries << entry;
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

QString readNumbersText(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    openNumbersFile(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() < file.size())
        throw NumbersFileError(QStringLiteral("Cannot read \"%1\": %2.").arg(name, file.errorString()).toStdString());
    // A byte order mark names the encoding beyond doubt (Windows editors write one for "UTF-8
    // with BOM" and "Unicode"); without one the file is in the system's encoding.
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
    }
    QTextCodec *codec = markSize ? QTextCodec::codecForName(encoding) : QTextCodec::codecForLocale();
    const QString encodingName = markSize
        ? QStringLiteral("%1, as its byte order mark says").arg(QString::fromLatin1(encoding))
        : QStringLiteral("the system's encoding, %1").arg(QString::fromLatin1(codec->name()));

    // NUL is checked on the decoded text: UTF-16 has NUL bytes in every ASCII character, but a
    // NUL character means binary data in any encoding.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(bytes.constData() + markSize, bytes.size() - markSize, &state);
    if (text.contains(QChar(0)))
        throw NumbersFileError(
            QStringLiteral("\"%1\" is not a text file (it holds NUL characters).").arg(name).toStdString());
    if (state.invalidChars > 0 || state.remainingChars > 0)
        throw NumbersFileError(QStringLiteral("\"%1\" is not text in %2.").arg(name, encodingName).toStdString());
    return text;
}

QStringList readNumbersFile(const QString &path)
{
    return parseNumbers(readNumbersText(path));
}
