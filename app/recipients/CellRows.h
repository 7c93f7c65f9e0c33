#pragma once

#include <QStringList>
#include <QVector>

// A table as a file holds it: its rows of cells in file order, each cell's text as written.
// Rows whose cells are all blank are left out.
using CellRows = QVector<QStringList>;

// A table as a reader found it, and what the reader found worth telling the operator (a formula
// that was never calculated, say), one sentence a note.
struct CellTable {
    CellRows rows;
    QStringList notes;
};

inline bool isBlankRow(const QStringList &cells)
{
    for (const QString &cell : cells) {
        for (const QChar c : cell) {
            if (!c.isSpace())
                return false;
        }
    }
    return true;
}
