#include "app/NumbersFile.h"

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

QStringList readNumbersFile(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    if (QFileInfo(path).isDir())
        throw NumbersFileError(QStringLiteral("\"%1\" is a folder, not a numbers file.").arg(name).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw NumbersFileError(QStringLiteral("Cannot open \"%1\": %2.").arg(name, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw NumbersFileError(QStringLiteral("Cannot read \"%1\": %2.").arg(name, file.errorString()).toStdString());
    if (bytes.contains('\0'))
        throw NumbersFileError(
            QStringLiteral("\"%1\" is not a text file (it holds NUL bytes).").arg(name).toStdString());

    QTextCodec *codec = QTextCodec::codecForLocale();
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        throw NumbersFileError(QStringLiteral("\"%1\" is not text in the system's encoding (%2).")
                                   .arg(name, QString::fromLatin1(codec->name()))
                                   .toStdString());
    return parseNumbers(text);
}
