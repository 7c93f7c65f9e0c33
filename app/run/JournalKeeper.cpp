#include "app/run/JournalKeeper.h"

#include "app/run/DeliveryStates.h"
#include "app/run/ListEntries.h"
#include "app/run/RunReportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>
#include <QStringList>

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

} // namespace

JournalKeeper::JournalKeeper(const Settings &settings, QListWidget *list, EntryMarks &marks)
    : list_(list)
    , marks_(marks)
    , journal_(runsFolderFor(settings))
{
}

std::optional<RunState> JournalKeeper::restore()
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
    list_->clear();
    QVector<Recipient> people;
    people.reserve(state->entries.size());
    for (const JournalEntry &entry : state->entries)
        people << entry.person;
    listentries::append(list_, people);
    headers_ = state->headers;
    for (int row = 0; row < state->entries.size(); ++row) {
        const JournalEntry &entry = state->entries[row];
        if (entry.mark != EntryMark::None)
            marks_.set(row, entry.mark, entry.reason, entry.time);
        deliverystates::set(list_, row, entry.delivery);
    }
    lastMessage_ = state->message;
    // Only a file that is still there is chosen again, and the operator is told which.
    const QString fileProblem = state->attachment.isEmpty() || QFileInfo(state->attachment).isFile()
        ? QString()
        : tr("The file of that message, %1, is no longer there, so no file is chosen.").arg(state->attachment);
    if (!fileProblem.isEmpty())
        state->attachment.clear();
    lastAttachment_ = state->attachment;
    if (!state->runRows.isEmpty()) {
        // The run never ended: its report is written now, from what the journal kept.
        const QString path = reportPathIn(folder(), state->reportPath);
        const RunReportFiles files = writeRunReportFiles(path, entriesAt(state->runRows));
        QStringList told{tr("The last send run did not end: Quenvara was closed before it could. The list with its "
                            "marks and the message are back; the number it was sending is marked maybe sent. Send "
                            "Message asks what to send next.")};
        if (!state->attachment.isEmpty())
            told << tr("The file is back too: %1").arg(state->attachment);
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
    Recipient person = listentries::at(list_, row);
    const QString number = person.phone.refused() ? person.written : person.phone.digits;
    return {number,           marks_.at(row),    marks_.reason(row),
            marks_.time(row), std::move(person), deliverystates::at(list_, row)};
}

QVector<JournalEntry> JournalKeeper::entriesAt(const QList<int> &rows) const
{
    QVector<JournalEntry> entries;
    entries.reserve(rows.size());
    for (int row : rows)
        entries << entryAt(row);
    return entries;
}

bool JournalKeeper::beginRun(const QList<int> &rows, const QString &message, const QString &attachment,
                             const QString &reportPath)
{
    lastMessage_ = message;
    lastAttachment_ = attachment;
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
    state.entries.reserve(list_->count());
    for (int row = 0; row < list_->count(); ++row)
        state.entries.push_back(entryAt(row));
    state.message = lastMessage_;
    state.attachment = lastAttachment_;
    state.headers = headers_;
    return state;
}

void JournalKeeper::save()
{
    if (!marks_.any()) {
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
