#pragma once

#include <QIcon>
#include <QObject>

class QListWidget;

// What the last send run did with an entry.
// MaybeSent: something went out to it but was not confirmed, so it is not sent again unless
// the operator chooses so.
enum class EntryMark { None, Sending, Sent, Skipped, NotReached, MaybeSent };

// Each entry's outcome, shown beside its text without changing it: an icon of the desktop's
// own style, and a tooltip in words. The marks live in the list's items, so a removed entry
// takes its mark along and the others keep theirs.
class EntryMarks : public QObject {
public:
    explicit EntryMarks(QListWidget *list);

    // `reason`, when given, is added to the mark's tooltip.
    void set(int row, EntryMark mark, const QString &reason = QString());
    EntryMark at(int row) const;
    // Whether any entry carries a mark.
    bool any() const { return marked_; }
    // Every entry unmarked, as for a fresh list.
    void clear();

private:
    QListWidget *list_;
    QIcon icons_[6];
    bool marked_ = false;
};
