#include "app/decision/FileCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Form", text);
}

} // namespace

FileKind fileKindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Document;
    const QByteArray head = file.read(16);
    if (head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG\r\n\x1A\n") || head.startsWith("GIF87a")
        || head.startsWith("GIF89a") || (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP"))
        return FileKind::Picture;
    // MP4, 3GP and QuickTime: a box named ftyp; WebM and Matroska: EBML's mark.
    if (head.mid(4, 4) == "ftyp" || head.startsWith("\x1A\x45\xDF\xA3"))
        return FileKind::Video;
    return FileKind::Document;
}

QString whyUnusable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return tr("it does not exist");
    if (!info.isFile())
        return tr("it is no file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("it cannot be read");
    if (info.size() == 0)
        return tr("it is empty");
    if (info.size() > kLargestDocument)
        return tr("it is larger than WhatsApp takes (%1)").arg(QLocale().formattedDataSize(kLargestDocument));
    return QString();
}
