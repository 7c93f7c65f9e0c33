#pragma once

#include "app/list/EntryMark.h"
#include "app/recipients/Recipient.h"
#include "automation/page/MessageStatus.h"

#include <QObject>
#include <QString>
#include <QVector>

// One entry of the list: the person, and the mark the runs left on it.
// The texts first, the small values after them: a list of 100,000 holds no padding between them.
struct ListEntry {
    Recipient person;
    QString reason = {}; // why it was skipped or maybe sent; for a mark the send history set, sentBefore()
    QString time = {}; // when the mark was set, ISO 8601 with the offset from UTC; empty for none
    EntryMark mark = EntryMark::None;
    // What WhatsApp showed last of the message a run sent it: one tick, two, blue. No mark: a sent
    // entry stays Sent whatever its ticks say.
    MessageStatus delivery = MessageStatus::Unknown;
};

// The list's entries, in order. Every change goes through here and is signalled, so that a view
// (the window's list) follows each row: its text, its mark, its refused look. Nothing is ever
// read back from a view.
class ListEntries : public QObject {
    Q_OBJECT

public:
    ListEntries() = default;

    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const ListEntry &at(int row) const { return entries_.at(row); }
    const QVector<ListEntry> &all() const { return entries_; }
    QVector<Recipient> people() const;
    // The digits a run sends to; empty for a refused or unsettled entry.
    QString numberAt(int row) const;
    // Whether any entry carries a mark.
    bool anyMark() const;

    // The default country: numbers of others show their country code.
    void setCountry(const QString &country);

    // The people's strings are kept afresh, each repeated value once: a list read on another
    // thread leaves nothing of that thread's memory in use.
    void append(const QVector<Recipient> &people);
    // The whole list replaced, marks and all: Load Number, Clear, a journal put back.
    void replace(QVector<ListEntry> entries);
    void remove(int row);
    // `time` says when the mark was set; empty: now. An entry the run never reached has none.
    void setMark(int row, EntryMark mark, const QString &reason = QString(), const QString &time = QString());
    // Marks and delivery states alike.
    void clearMarks();
    void setDelivery(int row, MessageStatus status);
    // An unsettled number, as the operator settled it.
    void settle(int row, bool asAbroad);
    // The default country changed from `from` to the current one: the entries it read are read
    // again (readAgainWithCountry). One whose number changed loses its mark, which was another
    // number's. Returns how many changed.
    int readAgain(const QString &from);

    // The reason of a mark the send history set: the entry got this message before.
    static QString sentBefore();
    // What a row shows: the number as sent (with its country code when it goes abroad) and the
    // name, or the entry as written when it is refused or unsettled.
    static QString shownText(const Recipient &person, const QString &country);
    QString shownText(int row) const { return shownText(entries_.at(row).person, country_); }

signals:
    // Every entry replaced.
    void reset();
    void appended(int first, int count);
    void removed(int row);
    // A row's text, mark or reason changed.
    void changed(int row);
    // Every row's text may have changed.
    void textsChanged();

private:
    QString country_;
    QVector<ListEntry> entries_;
};
