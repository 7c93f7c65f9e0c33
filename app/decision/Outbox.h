#pragma once

#include "app/decision/Outgoing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// One person of a run: their list row, the number it goes to, and their message as it goes.
struct PlannedSend {
    int row = -1;
    QString number;
    Outgoing message;
};

// What a run sends, decided before it starts: each number once, in the list's order, with the
// text each person gets and its fingerprint; the message as written and the file, which the
// journal keeps. The run, the journal, the history and the report take it as it is.
struct Outbox {
    QString message; // as the operator wrote it, placeholders and all
    QString attachment; // empty: no file
    QStringList headers; // the list's columns, which the placeholders name
    QVector<PlannedSend> sends;

    QList<int> rows() const
    {
        QList<int> rows;
        rows.reserve(sends.size());
        for (const PlannedSend &send : sends)
            rows << send.row;
        return rows;
    }
};
