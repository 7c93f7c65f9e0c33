#include "app/records/Journal.h"

#include "app/records/DeliveryStates.h"

#include "automation/system/FileSync.h"
#include "automation/system/ProfileFolder.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const char *const kFileName = "journal.jsonl";
const char *const kKind = "quenvara send run journal";
constexpr int kVersion = 1;

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject header(const RunState &state)
{
    QJsonArray entries;
    // Beside the entries, not in them: a version that knows no delivery states, or people's own
    // files, reads the rest.
    QJsonArray states;
    QJsonArray files;
    for (const JournalEntry &entry : state.entries) {
        const Recipient &person = entry.person;
        const PhoneReading &phone = person.phone;
        QJsonObject reading{{QStringLiteral("region"), phone.region},
                            {QStringLiteral("code"), phone.code},
                            {QStringLiteral("national"), phone.national}};
        if (phone.unsettled())
            reading.insert(QStringLiteral("twoWays"),
                           QJsonArray{phone.abroad, phone.abroadRegion, phone.abroadCode, phone.home, phone.homeRegion,
                                      phone.homeCode});
        entries.append(QJsonArray{entry.number, markName(entry.mark), entry.reason, entry.time, person.written,
                                  person.name, QJsonArray::fromStringList(person.fields), phone.refusal, phone.warning,
                                  reading});
        states.append(deliverystates::nameOf(entry.delivery));
        files.append(person.file);
    }
    QJsonArray run;
    for (int row : state.runRows)
        run.append(row);
    return {{QStringLiteral("kind"), QLatin1String(kKind)},
            {QStringLiteral("version"), kVersion},
            {QStringLiteral("message"), state.message},
            {QStringLiteral("attachments"), QJsonArray::fromStringList(state.attachments)},
            {QStringLiteral("messageAsCaption"), state.messageAsCaption},
            {QStringLiteral("files"), files},
            {QStringLiteral("run"), run},
            {QStringLiteral("report"), state.reportPath},
            {QStringLiteral("headers"), QJsonArray::fromStringList(state.headers)},
            {QStringLiteral("entries"), entries},
            {QStringLiteral("states"), states}};
}

std::optional<QJsonObject> objectOf(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<RunState> stateOf(const QJsonObject &object)
{
    if (object.value(QStringLiteral("kind")).toString() != QLatin1String(kKind)
        || object.value(QStringLiteral("version")).toInt() != kVersion)
        return std::nullopt;
    RunState state;
    state.message = object.value(QStringLiteral("message")).toString();
    // One file, as journals kept it before several could go.
    if (object.contains(QStringLiteral("attachments"))) {
        for (const auto &attachment : object.value(QStringLiteral("attachments")).toArray())
            state.attachments << attachment.toString();
    } else if (const QString one = object.value(QStringLiteral("attachment")).toString(); !one.isEmpty()) {
        state.attachments << one;
    }
    state.messageAsCaption = object.value(QStringLiteral("messageAsCaption")).toBool();
    state.reportPath = object.value(QStringLiteral("report")).toString();
    for (const auto &header : object.value(QStringLiteral("headers")).toArray())
        state.headers << header.toString();
    const QJsonArray entries = object.value(QStringLiteral("entries")).toArray();
    state.entries.reserve(entries.size());
    for (const QJsonValue &value : entries) {
        const QJsonArray fields = value.toArray();
        const std::optional<EntryMark> mark = markNamed(fields.at(1).toString());
        // Four fields in journals written before entries kept their person, nine before they kept
        // how the number reads (the reader works that out again).
        if ((fields.size() != 4 && fields.size() != 9 && fields.size() != 10) || !fields.at(0).isString() || !mark)
            return std::nullopt;
        JournalEntry entry{fields.at(0).toString(), *mark, fields.at(2).toString(), fields.at(3).toString(), {}};
        PhoneReading &phone = entry.person.phone;
        if (fields.size() >= 9) {
            entry.person.written = fields.at(4).toString();
            entry.person.name = fields.at(5).toString();
            for (const auto &field : fields.at(6).toArray())
                entry.person.fields << field.toString();
            phone.refusal = fields.at(7).toString();
            phone.warning = fields.at(8).toString();
        } else {
            entry.person.written = entry.number;
        }
        if (!phone.refused())
            phone.digits = entry.number;
        if (fields.size() == 10) {
            const QJsonObject reading = fields.at(9).toObject();
            phone.region = reading.value(QStringLiteral("region")).toString();
            phone.code = reading.value(QStringLiteral("code")).toInt();
            phone.national = reading.value(QStringLiteral("national")).toBool();
            const QJsonArray twoWays = reading.value(QStringLiteral("twoWays")).toArray();
            if (twoWays.size() >= 4) {
                phone.abroad = twoWays.at(0).toString();
                phone.abroadRegion = twoWays.at(1).toString();
                phone.abroadCode = twoWays.at(2).toInt();
                phone.home = twoWays.at(3).toString();
                // An older journal keeps no home country: settling finds it from the number.
                phone.homeRegion = twoWays.at(4).toString();
                phone.homeCode = twoWays.at(5).toInt();
            }
        }
        state.entries.push_back(entry);
    }
    const QJsonArray states = object.value(QStringLiteral("states")).toArray();
    for (int row = 0; row < states.size() && row < state.entries.size(); ++row)
        state.entries[row].delivery = deliverystates::named(states.at(row).toString());
    const QJsonArray files = object.value(QStringLiteral("files")).toArray();
    for (int row = 0; row < files.size() && row < state.entries.size(); ++row)
        state.entries[row].person.file = files.at(row).toString();
    const QJsonArray run = object.value(QStringLiteral("run")).toArray();
    for (const QJsonValue &value : run) {
        const int row = value.toInt(-1);
        if (row < 0 || row >= state.entries.size())
            return std::nullopt;
        state.runRows << row;
    }
    return state;
}

// Applies one recorded mark; false when it is not one.
bool apply(RunState &state, const QJsonObject &record)
{
    const int row = record.value(QStringLiteral("row")).toInt(-1);
    const std::optional<EntryMark> mark = markNamed(record.value(QStringLiteral("mark")).toString());
    if (row < 0 || row >= state.entries.size() || !mark)
        return false;
    state.entries[row].mark = *mark;
    state.entries[row].reason = record.value(QStringLiteral("reason")).toString();
    state.entries[row].time = record.value(QStringLiteral("time")).toString();
    state.entries[row].delivery = deliverystates::named(record.value(QStringLiteral("state")).toString());
    return true;
}

} // namespace

Journal::Journal(QString folder)
    : folder_(std::move(folder))
{
}

QString Journal::path() const
{
    return QDir(folder_).filePath(QLatin1String(kFileName));
}

void Journal::write(const RunState &state)
{
    file_.close();
    try {
        createPrivateFolder(folder_.toStdString());
    } catch (const std::exception &error) {
        throw JournalError("cannot use the folder of the run journal: " + std::string(error.what()));
    }
    // Written aside and renamed over the old one: a crash leaves one or the other, whole.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly) || file.write(line(header(state))) < 0 || !file.commit())
        throw JournalError("cannot write the run journal " + path().toStdString() + ": "
                           + file.errorString().toStdString());
    openForRecords();
}

void Journal::openForRecords()
{
    file_.setFileName(path());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        throw JournalError("cannot open the run journal " + path().toStdString() + ": "
                           + file_.errorString().toStdString());
}

void Journal::record(int row, EntryMark mark, const QString &reason, const QString &time, MessageStatus delivery)
{
    if (!file_.isOpen())
        return;
    QJsonObject record{{QStringLiteral("row"), row},
                       {QStringLiteral("mark"), markName(mark)},
                       {QStringLiteral("reason"), reason},
                       {QStringLiteral("time"), time}};
    if (delivery != MessageStatus::Unknown)
        record.insert(QStringLiteral("state"), deliverystates::nameOf(delivery));
    if (file_.write(line(record)) < 0 || !syncToDisk(file_))
        throw JournalError("cannot write the run journal " + path().toStdString() + ": "
                           + file_.errorString().toStdString());
}

void Journal::close()
{
    file_.close();
    QFile::remove(path());
}

std::optional<RunState> Journal::restore()
{
    file_.close();
    if (!QFile::exists(path()))
        return std::nullopt;
    try {
        RunState state = read();
        openForRecords();
        return state;
    } catch (const JournalError &error) {
        const QString aside = QDir(folder_).filePath(
            QStringLiteral("journal-unreadable-%1.jsonl")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
        if (!QFile::rename(path(), aside))
            throw JournalError(std::string(error.what()) + " It could not be set aside: remove " + path().toStdString()
                               + " by hand.");
        throw JournalError(std::string(error.what()) + " It was set aside as " + aside.toStdString() + ".");
    }
}

RunState Journal::read()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        throw JournalError("The journal of the last send run could not be read: " + file.errorString().toStdString()
                           + ".");
    const QByteArray text = file.readAll();
    QList<QByteArray> lines = text.split('\n');
    // A record the program was writing as it ended has no line end: it never happened.
    lines.removeLast();
    const auto unreadable = [] {
        return JournalError("The journal of the last send run is not one Quenvara can read (cut short, or not "
                            "its own), so the list of that run was not restored.");
    };
    std::optional<QJsonObject> first = lines.isEmpty() ? std::nullopt : objectOf(lines.first());
    std::optional<RunState> state = first ? stateOf(*first) : std::nullopt;
    if (!state)
        throw unreadable();
    for (int index = 1; index < lines.size(); ++index) {
        const std::optional<QJsonObject> record = objectOf(lines[index]);
        if (!record || !apply(*state, *record))
            throw unreadable();
    }
    for (JournalEntry &entry : state->entries)
        if (entry.mark == EntryMark::Sending) {
            entry.mark = EntryMark::MaybeSent;
            entry.reason = QStringLiteral("Quenvara ended while sending to it");
        }
    return *state;
}
