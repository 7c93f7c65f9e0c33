#pragma once

#include "app/recipients/MessageTemplate.h"
#include "app/recipients/Recipient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// What one person gets: the text as it goes out (filled in, its blanks at either end trimmed)
// and the message's fingerprint, by which the send history knows that text with the file.
struct Outgoing {
    QString text;
    QByteArray fingerprint;
};

// The message written now, as each person of a list gets it. The file's bytes are read once.
class OutgoingMessages {
public:
    OutgoingMessages(const QString &message, const QStringList &headers, const QString &attachment);

    const MessageTemplate &message() const { return template_; }
    const QStringList &headers() const { return headers_; }
    bool withFile() const { return withFile_; }
    Outgoing forPerson(const Recipient &person) const;

    // SHA-256 of the file's bytes, whatever its name; its path stands in for bytes that cannot be
    // read. Empty for no file.
    static QByteArray fileDigest(const QString &attachment);
    // The fingerprint of one person's message: SHA-256 of the text as it went out (blanks around
    // it taken off) and of the file's digest. A blank text with a file is the file alone.
    static QByteArray fingerprint(const QString &textAsSent, const QByteArray &fileDigest);

private:
    MessageTemplate template_;
    QStringList headers_;
    QVector<int> columns_; // the placeholders' columns in headers_
    bool withFile_;
    QByteArray fileDigest_;
};
