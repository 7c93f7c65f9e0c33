#pragma once

#include "app/window/EntryMarks.h"

#include <QBrush>
#include <QFont>
#include <QObject>

class ListEntries;
class QListWidget;

// The window's list widget as a view of the list's entries. Its rows hold nothing of their own:
// each shows its entry's text, mark and refused look as the view paints it, so a list of 100,000
// costs little more than its entries; a change the entries signal repaints its row.
class EntryListView : public QObject {
    Q_OBJECT

public:
    EntryListView(const ListEntries &entries, QListWidget *view);

    // What a row shows in `role`, as its entry stands: the rows' own data.
    QVariant dataOf(int row, int role) const;

private:
    void showAll();
    void showAppended(int first, int count);
    void showRow(int row);
    void showTexts();

    const ListEntries &entries_;
    QListWidget *view_;
    EntryMarks look_;
    QFont struck_; // a refused entry's
    QBrush refused_;
    int changes_ = 0;
};
