#include "app/decision/Outgoing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <cstring>

OutgoingMessages::OutgoingMessages(const QString &message, const QStringList &headers, const QStringList &attachments)
    : written_(message)
    , template_(message)
    , headers_(headers)
    , columns_(template_.columnsIn(headers))
    , attachments_(attachments)
{
    for (const QString &attachment : attachments)
        sharedDigests_ += fileDigest(attachment);
}

VariantChoice OutgoingMessages::choiceFor(const Recipient &person) const
{
    if (!template_.hasVariants())
        return {};
    // Seeded by what the journal keeps (the message and the number as sent): the draw can be
    // made again, whenever and wherever, with the same outcome.
    const QString number = person.phone.refused() ? person.written : person.phone.digits;
    const QByteArray seed = QCryptographicHash::hash(written_.toUtf8() + '\0' + number.toUtf8(),
                                                     QCryptographicHash::Sha256);
    quint32 words[8];
    std::memcpy(words, seed.constData(), sizeof words);
    QRandomGenerator random(words, 8);
    return template_.chooseVariant(random);
}

MessageTemplate OutgoingMessages::templateFor(const Recipient &person) const
{
    return template_.hasVariants() ? template_.chosen(choiceFor(person)) : template_;
}

Outgoing OutgoingMessages::forPerson(const Recipient &person) const
{
    // As it goes out: WhatsApp itself sends a message without the blanks at its ends.
    const QString text = (template_.hasVariants() ? templateFor(person).filledWith(headers_, person.fields)
                                                  : template_.filledWith(columns_, person.fields))
                             .trimmed();
    if (person.file.isEmpty())
        return {text, fingerprint(text, sharedDigests_)};
    auto own = ownDigests_.find(person.file);
    if (own == ownDigests_.end())
        own = ownDigests_.insert(person.file, fileDigest(person.file));
    return {text, fingerprint(text, *own + sharedDigests_)};
}

void OutgoingMessages::digestFiles(const QStringList &paths) const
{
    for (const QString &path : paths)
        if (!path.isEmpty() && !ownDigests_.contains(path))
            ownDigests_.insert(path, fileDigest(path));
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

QByteArray OutgoingMessages::fingerprint(const QString &textAsSent, const QByteArray &fileDigests)
{
    // Blanks around the text do not go out: "", " " and "\n" with a file are the file alone.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QCryptographicHash::hash(textAsSent.trimmed().toUtf8(), QCryptographicHash::Sha256));
    hash.addData(fileDigests);
    return hash.result().toHex();
}
