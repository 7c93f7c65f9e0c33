#pragma once

#include "app/run/EntryMark.h"

#include <QIcon>
#include <QMap>
#include <QObject>

class QListWidget;

// Each entry's outcome, shown beside its text without changing it: an icon of the desktop's
// own style, and a tooltip in words. The marks live in the list's items, so a removed entry
// takes its mark along and the others keep theirs.
class EntryMarks : public QObject {
public:
    explicit EntryMarks(QListWidget *list);

    // `reason`, when given, is added to the mark's tooltip. `time` says when the mark was set;
    // empty: now.
    void set(int row, EntryMark mark, const QString &reason = QString(), const QString &time = QString());
    EntryMark at(int row) const;
    QString reason(int row) const;
    QString time(int row) const;
    // Whether any entry carries a mark.
    bool any() const { return marked_; }
    // Every entry unmarked, as for a fresh list.
    void clear();

private:
    QListWidget *list_;
    QMap<EntryMark, QIcon> icons_; // none for EntryMark::None
    bool marked_ = false;
};
