#include "app/records/JournalKeeper.h"

#include "app/records/RunReportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace {

QString runsFolderFor(const Settings &settings)
{
    if (!settings.runsFolder.empty())
        return QString::fromStdString(settings.runsFolder);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("runs"));
}

// The journal's report path if it names a report in the runs folder, else a new one there: the
// journal is a file on disk, and a report is written over whatever its path names.
QString reportPathIn(const QString &folder, const QString &kept)
{
    const QFileInfo report(kept);
    const bool inFolder = !kept.isEmpty() && report.isAbsolute()
        && QDir(report.absolutePath()).canonicalPath() == QDir(folder).canonicalPath()
        && report.fileName().startsWith(QLatin1String("run-")) && report.suffix() == QLatin1String("csv")
        && !report.isSymLink() && (!report.exists() || report.isFile());
    return inFolder ? kept : newRunReportPath(folder);
}

// Of two marks of one number, the one that sends it again the least.
EntryMark strongerOf(EntryMark a, EntryMark b)
{
    const auto rank = [](EntryMark mark) {
        switch (mark) {
        case EntryMark::Sent: return 6;
        case EntryMark::MaybeSent: return 5;
        case EntryMark::Sending: return 4;
        case EntryMark::Failed: return 3;
        case EntryMark::Skipped: return 2;
        case EntryMark::NotReached: return 1;
        case EntryMark::None: break;
        }
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

// The entries' numbers as today's lists read them: an older journal kept them as written.
void readAsToday(RunState &state, const QString &country)
{
    for (JournalEntry &entry : state.entries) {
        PhoneReading &phone = entry.person.phone;
        if (phone.refused() || phone.unsettled() || phone.code != 0)
            continue;
        entry.number = numberAsSent(entry.number, country);
        const PhoneReading asSent = readPhoneNumber(QLatin1Char('+') + entry.number, QString());
        phone.digits = entry.number;
        phone.region = asSent.region;
        phone.code = asSent.code;
    }
}

// Entries of one number merged into the first, as a loaded list's are, with the mark that
// sends it again the least; the run's rows follow.
void mergeDuplicates(RunState &state)
{
    QHash<QString, int> firstOf;
    QVector<int> newRow(state.entries.size());
    QVector<JournalEntry> kept;
    kept.reserve(state.entries.size());
    for (int row = 0; row < state.entries.size(); ++row) {
        const JournalEntry &entry = state.entries[row];
        const bool sendable = !entry.person.phone.refused() && !entry.number.isEmpty();
        const auto first = sendable ? firstOf.constFind(entry.number) : firstOf.constEnd();
        if (first != firstOf.constEnd()) {
            JournalEntry &into = kept[*first];
            if (strongerOf(entry.mark, into.mark) != into.mark) {
                into.mark = entry.mark;
                into.reason = entry.reason;
                into.time = entry.time;
            }
            newRow[row] = *first;
            continue;
        }
        newRow[row] = kept.size();
        if (sendable)
            firstOf.insert(entry.number, kept.size());
        kept.push_back(entry);
    }
    QList<int> runRows;
    for (int row : qAsConst(state.runRows))
        if (!runRows.contains(newRow[row]))
            runRows << newRow[row];
    state.entries = std::move(kept);
    state.runRows = std::move(runRows);
}

} // namespace

JournalKeeper::JournalKeeper(const Settings &settings, ListEntries &list)
    : list_(list)
    , journal_(runsFolderFor(settings))
{
}

std::optional<RunState> JournalKeeper::restore(const QString &country)
{
    std::optional<RunState> state;
    try {
        state = journal_.restore();
    } catch (const JournalError &error) {
        emit message(QString::fromStdString(error.what()));
        return std::nullopt;
    }
    if (!state)
        return std::nullopt;
    readAsToday(*state, country);
    mergeDuplicates(*state);
    QVector<ListEntry> entries;
    entries.reserve(state->entries.size());
    for (const JournalEntry &entry : state->entries)
        entries.push_back({entry.person, entry.reason, entry.time, entry.mark, entry.delivery});
    list_.replace(std::move(entries));
    headers_ = state->headers;
    lastMessage_ = state->message;
    // Only a file that is still there is chosen again, and the operator is told which.
    QStringList gone;
    for (const QString &attachment : qAsConst(state->attachments))
        if (!QFileInfo(attachment).isFile())
            gone << attachment;
    const QString fileProblem = gone.isEmpty()
        ? QString()
        : tr("A file of that message is no longer there, so it is not chosen: %1").arg(gone.join(QStringLiteral(", ")));
    for (const QString &attachment : qAsConst(gone))
        state->attachments.removeAll(attachment);
    lastAttachments_ = state->attachments;
    lastMessageAsCaption_ = state->messageAsCaption;
    if (!state->runRows.isEmpty()) {
        // The run never ended: its report is written now, from what the journal kept.
        const QString path = reportPathIn(folder(), state->reportPath);
        const RunReportFiles files = writeRunReportFiles(path, reportEntriesAt(state->runRows));
        QStringList told{tr("The last send run did not end: Quenvara was closed before it could. The list with its "
                            "marks and the message are back; the number it was sending is marked maybe sent. Send "
                            "Message asks what to send next.")};
        if (!state->attachments.isEmpty())
            told << tr("The file is back too: %1").arg(state->attachments.join(QStringLiteral(", ")));
        told << (files.csv.isEmpty() ? tr("The report of that run could not be written: %1").arg(files.csvProblem)
                                     : tr("The report of that run: %1").arg(files.csv));
        if (!files.workbook.isEmpty())
            told << (files.csv.isEmpty() ? tr("The report as a workbook: %1") : tr("The same as a workbook: %1"))
                        .arg(files.workbook);
        else
            told << tr("The workbook of that run could not be written: %1").arg(files.workbookProblem);
        if (!fileProblem.isEmpty())
            told << fileProblem;
        emit message(told.join(QLatin1Char('\n')));
    } else if (!fileProblem.isEmpty()) {
        emit message(fileProblem);
    }
    save();
    return state;
}

JournalEntry JournalKeeper::entryAt(int row) const
{
    const ListEntry &entry = list_.at(row);
    const QString number = entry.person.phone.refused() ? entry.person.written : entry.person.phone.digits;
    return {number, entry.mark, entry.reason, entry.time, entry.person, entry.delivery};
}

QVector<JournalEntry> JournalKeeper::entriesAt(const QList<int> &rows) const
{
    QVector<JournalEntry> entries;
    entries.reserve(rows.size());
    for (int row : rows)
        entries << entryAt(row);
    return entries;
}

QVector<JournalEntry> JournalKeeper::reportEntriesAt(const QList<int> &rows) const
{
    QVector<JournalEntry> entries = entriesAt(rows);
    for (JournalEntry &entry : entries) {
        QStringList paths = lastAttachments_;
        if (!entry.person.file.isEmpty())
            paths.prepend(entry.person.file);
        for (const QString &path : qAsConst(paths))
            entry.files << QFileInfo(path).fileName();
        entry.caption = lastMessageAsCaption_ && !paths.isEmpty() && !lastMessage_.trimmed().isEmpty();
    }
    return entries;
}

bool JournalKeeper::beginRun(const QList<int> &rows, const QString &message, const QStringList &attachments,
                             bool messageAsCaption, const QString &reportPath)
{
    lastMessage_ = message;
    lastAttachments_ = attachments;
    lastMessageAsCaption_ = messageAsCaption;
    RunState state = snapshot();
    for (int row : rows)
        state.entries[row] = {state.entries[row].number, EntryMark::NotReached, QString(), QString(),
                              state.entries[row].person, MessageStatus::Unknown};
    state.runRows = rows;
    state.reportPath = reportPath;
    failed_ = false;
    problem_.clear();
    try {
        journal_.write(state);
    } catch (const JournalError &error) {
        emit this->message(tr("Quenvara could not keep its journal of the run, so it sent nothing. %1")
                               .arg(QString::fromStdString(error.what())));
        return false;
    }
    return true;
}

bool JournalKeeper::record(int row, EntryMark mark, const QString &reason, MessageStatus delivery)
{
    if (failed_)
        return false;
    try {
        journal_.record(row, mark, reason, currentTimeText(), delivery);
        return true;
    } catch (const JournalError &error) {
        problem_ = error.what();
        failed_ = true;
        return false;
    }
}

void JournalKeeper::endRun(bool finished)
{
    if (finished)
        journal_.close();
    else
        save();
}

void JournalKeeper::listReplaced()
{
    journal_.close();
}

void JournalKeeper::listChanged()
{
    if (journal_.isOpen())
        save();
}

RunState JournalKeeper::snapshot() const
{
    RunState state;
    state.entries.reserve(list_.size());
    for (int row = 0; row < list_.size(); ++row)
        state.entries.push_back(entryAt(row));
    state.message = lastMessage_;
    state.attachments = lastAttachments_;
    state.messageAsCaption = lastMessageAsCaption_;
    state.headers = headers_;
    return state;
}

void JournalKeeper::save()
{
    if (!list_.anyMark()) {
        journal_.close();
        return;
    }
    try {
        journal_.write(snapshot());
    } catch (const JournalError &error) {
        emit message(
            tr("Quenvara could not keep its journal of the list: %1").arg(QString::fromStdString(error.what())));
    }
}
