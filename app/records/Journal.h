#pragma once

#include "app/list/EntryMark.h"
#include "app/recipients/Recipient.h"
#include "automation/page/MessageStatus.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>
#include <stdexcept>

// One entry of the list as the journal keeps it.
struct JournalEntry {
    QString number;
    EntryMark mark = EntryMark::None;
    QString reason;
    QString time; // when the mark was set, ISO 8601 with the offset from UTC; empty for none
    // The person: the number as written, the name and the other columns.
    Recipient person = {};
    // What WhatsApp showed last of its message (a sent entry's): one tick, two, blue.
    MessageStatus delivery = MessageStatus::Unknown;
    // For the report: the files the entry's run sends it, by name, in order, and whether its text
    // goes as the last one's caption.
    QStringList files = {};
    bool caption = false;
};

// What a send run needs to go on after the program ended unseen: the list with its marks, the
// message and the file.
struct RunState {
    QVector<JournalEntry> entries;
    QString message;
    QStringList attachments; // the files for everyone, in order
    bool messageAsCaption = false;
    QStringList headers; // the list's columns, which the entries' fields follow
    // The rows of the run under way, in its order, and the report it writes; empty between runs.
    QList<int> runRows;
    QString reportPath;
};

class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The journal of the send runs: the state as a run starts or stops, then each entry's mark as it
// is set, on disk before the call returns. What the program left there when it ended unseen (a
// crash, a kill, a power cut) is restored at the next start. Its folder is created for the
// operator alone; a folder that exists already is used as it is.
class Journal {
public:
    explicit Journal(QString folder);

    const QString &folder() const { return folder_; }
    QString path() const;
    bool isOpen() const { return file_.isOpen(); }

    // Replaces the journal with `state`; the marks recorded next apply to it. Throws JournalError.
    void write(const RunState &state);
    // Records a mark of the open journal, with what WhatsApp showed of the entry's message.
    // Throws JournalError.
    void record(int row, EntryMark mark, const QString &reason, const QString &time,
                MessageStatus delivery = MessageStatus::Unknown);
    // Ends the journal: nothing is restored from it.
    void close();

    // The state the journal holds, with the marks recorded after it; an entry left "sending"
    // was in flight when the program ended, and is "maybe sent". nullopt when there is no
    // journal. A journal that cannot be read is moved aside, and JournalError says where.
    std::optional<RunState> restore();

private:
    RunState read();
    void openForRecords();

    QString folder_;
    QFile file_;
};
