#pragma once

#include "app/list/EntryMark.h"

#include <QIcon>
#include <QMap>

class QListWidget;

// How a mark shows beside an entry's text, without changing it: an icon of the desktop's own
// style, and a tooltip in words.
class EntryMarks {
public:
    // Marks as tall as a line of `list`'s text, so that a marked list keeps its rows' height.
    explicit EntryMarks(QListWidget *list);

    // The mark's icon; a null icon for no mark.
    QIcon icon(EntryMark mark) const { return icons_.value(mark); }
    // The mark's tooltip: its words, and `reason` when given; empty for no mark.
    static QString tip(EntryMark mark, const QString &reason);

    // The mark's own words, the tooltip's start: "Sent", "Maybe sent: …".
    static QString words(EntryMark mark);

private:
    QMap<EntryMark, QIcon> icons_; // none for EntryMark::None
};
