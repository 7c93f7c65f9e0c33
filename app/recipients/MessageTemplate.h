#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The message with {Field} placeholders: each is replaced by the entry's value of the column
// headed Field (case and the blanks around the name ignored); {{ and }} write braces.
class MessageTemplate {
public:
    // The longest message WhatsApp takes, in characters.
    static constexpr int kLongestMessage = 65536;

    explicit MessageTemplate(const QString &text);

    // Whether the message names any placeholder.
    bool hasPlaceholders() const;
    // Whether it holds nothing but blanks: nothing of it goes out to anyone.
    bool isBlank() const;
    // The placeholders (as written, trimmed) that name none of `headers`, each once.
    QStringList unknownNames(const QStringList &headers) const;
    // Whether `fields` (aligned with `headers`) has a value for every placeholder.
    bool hasValuesIn(const QStringList &headers, const QStringList &fields) const;
    // The message for one entry; a placeholder without a value is left empty.
    QString filledWith(const QStringList &headers, const QStringList &fields) const;
    // The same for many entries of one list: the placeholders' columns are found once, by
    // columnsIn(its headers), rather than for each entry.
    QVector<int> columnsIn(const QStringList &headers) const;
    QString filledWith(const QVector<int> &columns, const QStringList &fields) const;

private:
    struct Piece {
        QString text; // literal text, or the placeholder's name as written
        bool placeholder = false;
    };
    // The column of `headers` a placeholder names, or -1.
    static int columnOf(const QString &name, const QStringList &headers);

    QVector<Piece> pieces_;
};
