#pragma once

#include "app/window/EntryMarks.h"

#include <QObject>

class ListEntries;
class QListWidget;
class QListWidgetItem;

// The window's list widget as a view of the list's entries: each row follows its entry's text,
// mark and refused look as the entries signal them. The entries know no widget.
class EntryListView : public QObject {
    Q_OBJECT

public:
    EntryListView(const ListEntries &entries, QListWidget *view);

private:
    QListWidgetItem *itemFor(int row) const;
    void showAll();
    void showAppended(int first, int count);
    void showRow(int row);
    void showTexts();

    const ListEntries &entries_;
    QListWidget *view_;
    EntryMarks look_;
};
