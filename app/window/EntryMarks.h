#pragma once

#include "app/list/EntryMark.h"

#include <QIcon>
#include <QMap>

class QListWidget;
class QListWidgetItem;

// How a mark shows beside an entry's text, without changing it: an icon of the desktop's own
// style, and a tooltip in words.
class EntryMarks {
public:
    // Marks as tall as a line of `list`'s text, so that a marked list keeps its rows' height.
    explicit EntryMarks(QListWidget *list);

    // `reason`, when given, is added to the mark's tooltip.
    void show(QListWidgetItem *item, EntryMark mark, const QString &reason) const;

    // The mark's own words, the tooltip's start: "Sent", "Maybe sent: …".
    static QString words(EntryMark mark);

private:
    QMap<EntryMark, QIcon> icons_; // none for EntryMark::None
};
