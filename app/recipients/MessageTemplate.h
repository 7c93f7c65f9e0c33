#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QRandomGenerator;

// Which part each choice of a message takes: one index per brace group with a |, in the order
// their closing braces come in the message. Plain numbers, so that a run can keep a person's
// choice and make it again from the same message.
struct VariantChoice {
    QVector<int> parts;

    bool operator==(const VariantChoice &other) const { return parts == other.parts; }
    bool operator!=(const VariantChoice &other) const { return parts != other.parts; }
};

// The message with {Field} placeholders: each is replaced by the entry's value of the column
// headed Field (case and the blanks around the name ignored); {{ and }} write braces.
//
// A message that holds a | may also offer choices: {Hello|Hi|Good morning} takes one of its
// parts for each person. Groups nest ({Hi {Name}|{Good morning|Good day}}); a group without a |
// at its own level is a placeholder. In such a message every brace must be matched: outside
// the groups {{ and }} still write a brace, inside them each brace opens or closes one, and
// \{, \} and \| write that character anywhere. A backslash before anything else is itself.
// A message without a | reads exactly as it always did (a lone brace is text).
class MessageTemplate {
public:
    // The longest message WhatsApp takes, in characters.
    static constexpr int kLongestMessage = 65536;

    explicit MessageTemplate(const QString &text);

    // Why the message cannot be sent as written (a brace that is never closed, one that closes
    // nothing), naming the place for the operator; empty when it can. A message with a
    // problem reads as a message without choices would.
    QString problem() const { return problem_; }

    // Whether the message names any placeholder, in any part of a choice.
    bool hasPlaceholders() const;
    // Whether it holds nothing but blanks, whatever is chosen: nothing of it goes out to anyone.
    bool isBlank() const;
    // The placeholders (as written, trimmed) that name none of `headers`, each once; those of
    // every part of every choice.
    QStringList unknownNames(const QStringList &headers) const;
    // Whether `fields` (aligned with `headers`) has a value for every placeholder, in every part
    // of every choice: a person's own choice asks only for its own, by chosen().
    bool hasValuesIn(const QStringList &headers, const QStringList &fields) const;
    // The message for one entry; a placeholder without a value is left empty. A message with
    // choices takes the first part of each: choose by chosen() first.
    QString filledWith(const QStringList &headers, const QStringList &fields) const;
    // The same for many entries of one list: the placeholders' columns are found once, by
    // columnsIn(its headers), rather than for each entry.
    QVector<int> columnsIn(const QStringList &headers) const;
    QString filledWith(const QVector<int> &columns, const QStringList &fields) const;

    // Whether the message offers choices.
    bool hasVariants() const { return !groups_.isEmpty(); }
    // A choice drawn from `random`, each group's part with equal chance.
    VariantChoice chooseVariant(QRandomGenerator &random) const;
    // The message as `choice` makes it: placeholders and text, no choices left. A part the
    // choice does not name (a choice kept from another message) is the group's first.
    MessageTemplate chosen(const VariantChoice &choice) const;
    // How many different texts the choices make, placeholders not filled in (identical parts of
    // a group count once): at most `upTo`; more returns upTo + 1. Quick whatever the message.
    int textCount(int upTo = 1000) const;

private:
    struct Piece {
        QString text; // literal text, or the placeholder's name as written
        bool placeholder = false;
    };
    // What a part of a choice, or the message, is made of: a piece or a group, by index.
    struct Item {
        int index = 0;
        bool group = false;
    };
    using Run = QVector<Item>;
    struct Group {
        QVector<Run> parts;
    };
    class VariantReader;

    MessageTemplate() = default;
    void readPlain(const QString &text);
    // The column of `headers` a placeholder names, or -1.
    static int columnOf(const QString &name, const QStringList &headers);
    // The pieces `choice` takes, in their order.
    Run chosenPieces(const VariantChoice &choice) const;

    QVector<Piece> pieces_; // every piece of the message, those of every part included
    QVector<Group> groups_;
    Run message_; // the message at the top, outside any group
    QString problem_;
};
