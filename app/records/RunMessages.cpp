#include "app/records/RunMessages.h"

#include "app/records/RunReportFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const char *const kFileName = "last-run.json";
const char *const kKind = "quenvara last run's messages";
constexpr int kVersion = 1;

QString pathIn(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(kFileName));
}

} // namespace

QString writeRunMessages(const QString &folder, const RunMessages &messages)
{
    // One text for all who got the same: most runs send one message to everyone.
    QJsonArray texts;
    QHash<QString, int> textIndex;
    QJsonArray entries;
    for (const RunMessage &entry : messages.entries) {
        auto found = textIndex.constFind(entry.text);
        if (found == textIndex.constEnd()) {
            found = textIndex.insert(entry.text, texts.size());
            texts.append(entry.text);
        }
        entries.append(
            QJsonArray{entry.number, entry.row, *found, entry.newContact, entry.lastFile, entry.lastFileAsMedia});
    }
    const QJsonObject document{{QStringLiteral("kind"), QLatin1String(kKind)},
                               {QStringLiteral("version"), kVersion},
                               {QStringLiteral("report"), messages.reportPath},
                               {QStringLiteral("file"), messages.fileName},
                               {QStringLiteral("messageAsCaption"), messages.messageAsCaption},
                               {QStringLiteral("texts"), texts},
                               {QStringLiteral("entries"), entries}};
    QSaveFile file(pathIn(folder));
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return QString();
    QFile::remove(pathIn(folder));
    return file.errorString();
}

std::optional<RunMessages> readRunMessages(const QString &folder)
{
    QFile file(pathIn(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    if (document.value(QStringLiteral("kind")).toString() != QLatin1String(kKind)
        || document.value(QStringLiteral("version")).toInt() != kVersion)
        return std::nullopt;
    RunMessages messages;
    messages.reportPath = document.value(QStringLiteral("report")).toString();
    if (!isRunReportIn(folder, messages.reportPath))
        return std::nullopt;
    messages.fileName = document.value(QStringLiteral("file")).toString();
    messages.messageAsCaption = document.value(QStringLiteral("messageAsCaption")).toBool();
    const QJsonArray texts = document.value(QStringLiteral("texts")).toArray();
    const QJsonArray entries = document.value(QStringLiteral("entries")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonArray fields = value.toArray();
        const int text = fields.at(2).toInt(-1);
        // Four fields before each entry named its last file.
        if ((fields.size() != 4 && fields.size() != 6) || !fields.at(0).isString() || text < 0 || text >= texts.size())
            return std::nullopt;
        messages.entries.append(
            {fields.at(0).toString(), fields.at(1).toInt(-1), texts.at(text).toString(), fields.at(3).toBool(),
             fields.size() == 6 ? fields.at(4).toString() : messages.fileName, fields.at(5).toBool()});
    }
    return messages;
}
