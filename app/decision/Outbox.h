#pragma once

#include "app/decision/Outgoing.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// A file a person gets, and whether it goes as a picture or video that the chat shows, rather
// than as a document.
struct PlannedFile {
    QString path;
    bool asMedia = false;
};

// One person of a run: their list row, the number it goes to, their message as it goes, and
// their files in the order they go: their own, then the ones for everyone.
struct PlannedSend {
    int row = -1;
    QString number;
    Outgoing message;
    QVector<PlannedFile> files;
};

// What a run sends, decided before it starts: each number once, in the list's order, with the
// text each person gets and its fingerprint; the message as written and the file, which the
// journal keeps. The run, the journal, the history and the report take it as it is.
struct Outbox {
    QString message; // as the operator wrote it, placeholders and all
    QStringList attachments; // the files for everyone, in order
    bool messageAsCaption = false; // the message goes as the caption of each person's last file
    QStringList headers; // the list's columns, which the placeholders name
    QVector<PlannedSend> sends;
    QDateTime startAt = {}; // when the run starts, as the operator chose; invalid: at once

    QList<int> rows() const
    {
        QList<int> rows;
        rows.reserve(sends.size());
        for (const PlannedSend &send : sends)
            rows << send.row;
        return rows;
    }
};
