#include "app/decision/Outgoing.h"

#include <QCryptographicHash>
#include <QFile>

OutgoingMessages::OutgoingMessages(const QString &message, const QStringList &headers, const QString &attachment)
    : template_(message)
    , headers_(headers)
    , columns_(template_.columnsIn(headers))
    , withFile_(!attachment.isEmpty())
    , fileDigest_(fileDigest(attachment))
{
}

Outgoing OutgoingMessages::forPerson(const Recipient &person) const
{
    // As it goes out: WhatsApp itself sends a message without the blanks at its ends.
    const QString text = template_.filledWith(columns_, person.fields).trimmed();
    return {text, fingerprint(text, fileDigest_)};
}

QByteArray OutgoingMessages::fileDigest(const QString &attachment)
{
    if (attachment.isEmpty())
        return QByteArray();
    QFile file(attachment);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
        return hash.result();
    return attachment.toUtf8();
}

QByteArray OutgoingMessages::fingerprint(const QString &textAsSent, const QByteArray &fileDigest)
{
    // Blanks around the text do not go out: "", " " and "\n" with a file are the file alone.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QCryptographicHash::hash(textAsSent.trimmed().toUtf8(), QCryptographicHash::Sha256));
    hash.addData(fileDigest);
    return hash.result().toHex();
}
