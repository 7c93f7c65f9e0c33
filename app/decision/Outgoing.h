#pragma once

#include "app/recipients/MessageTemplate.h"
#include "app/recipients/Recipient.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What one person gets: the text as it goes out (filled in, its blanks at either end trimmed)
// and the message's fingerprint, by which the send history knows that text with its files.
struct Outgoing {
    QString text;
    QByteArray fingerprint;
};

// The message written now, as each person of a list gets it, with the files chosen for everyone
// after each person's own. Each file's bytes are read once.
class OutgoingMessages {
public:
    OutgoingMessages(const QString &message, const QStringList &headers, const QStringList &attachments);

    const MessageTemplate &message() const { return template_; }
    const QStringList &headers() const { return headers_; }
    // Whether a file goes to everyone.
    bool withFile() const { return !attachments_.isEmpty(); }
    const QStringList &attachments() const { return attachments_; }
    // The person's text, and the fingerprint of it with their own file and the shared ones. From
    // several threads at once only for people whose files were digested before (digestFiles).
    Outgoing forPerson(const Recipient &person) const;
    // The message as this person gets it: with its choices ({Hello|Hi}) made for them, drawn at
    // random from the message and their number. The same message to the same number makes the
    // same choice again, so a run picked up later, the report and the send history all know the
    // text they got, and a message sent again is known as a repeat.
    MessageTemplate templateFor(const Recipient &person) const;
    VariantChoice choiceFor(const Recipient &person) const;
    // Reads the people's own files once each, on this thread, for forPerson on others.
    void digestFiles(const QStringList &paths) const;

    // SHA-256 of the file's bytes, whatever its name; its path stands in for bytes that cannot be
    // read. Empty for no file.
    static QByteArray fileDigest(const QString &attachment);
    // The fingerprint of one person's message: SHA-256 of the text as it went out (blanks around
    // it taken off) and of its files' digests, in the order they went. A blank text with a file
    // is the file alone.
    static QByteArray fingerprint(const QString &textAsSent, const QByteArray &fileDigests);

private:
    QString written_;
    MessageTemplate template_;
    QStringList headers_;
    QVector<int> columns_; // the placeholders' columns in headers_
    QStringList attachments_;
    QByteArray sharedDigests_;
    mutable QHash<QString, QByteArray> ownDigests_; // a person's own file's, by path
};
