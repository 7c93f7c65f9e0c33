#include "app/recipients/MessageTemplate.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

QString key(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isSpecial(QChar c)
{
    return c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('|');
}

// Where the operator's characters start: a letter with its accents, or an emoji, is one.
QVector<int> characterStarts(const QString &text)
{
    QVector<int> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int at = 0; at != -1 && at < text.size(); at = finder.toNextBoundary())
        starts << at;
    return starts;
}

// "at character 12 ("…{Hello|Hi…")": the place of text[index] as the operator counts, and a
// few characters either side of it on one line.
QString placeOf(const QString &text, int index)
{
    constexpr int kAround = 8;
    const QVector<int> starts = characterStarts(text);
    const int character = int(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
    const int first = std::max(0, character - kAround);
    const int last = std::min(int(starts.size()), character + kAround + 1);
    const int end = last < starts.size() ? starts[last] : text.size();
    QString excerpt = text.mid(starts[first], end - starts[first]);
    for (QChar &c : excerpt)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    if (first > 0)
        excerpt.prepend(QChar(0x2026));
    if (last < starts.size())
        excerpt.append(QChar(0x2026));
    return QStringLiteral("at character %1 (\"%2\")").arg(character + 1).arg(excerpt);
}

} // namespace

// Reads a message that holds a |: its choices, placeholders and text, or why it cannot be read.
// One pass with a stack of the open groups, so that deep nesting costs no deep recursion.
class MessageTemplate::VariantReader {
public:
    VariantReader(const QString &text, MessageTemplate *into)
        : text_(text)
        , into_(into)
    {
    }

    void read()
    {
        const int size = text_.size();
        for (int at = 0; at < size && into_->problem_.isEmpty(); ++at) {
            const QChar c = text_[at];
            const QChar next = at + 1 < size ? text_[at + 1] : QChar();
            if (c == QLatin1Char('\\') && isSpecial(next)) {
                literal_ += next;
                ++at;
            } else if (open_.isEmpty()) {
                readOutside(c, next, at);
            } else if (c == QLatin1Char('{')) {
                open(at);
            } else if (c == QLatin1Char('|')) {
                flush();
                open_.last().parts.append(Run());
            } else if (c == QLatin1Char('}')) {
                close();
            } else {
                literal_ += c;
            }
        }
        if (into_->problem_.isEmpty() && !open_.isEmpty())
            into_->problem_ = QStringLiteral("The message has a { %1 that is never closed. Write \\{ for a brace that "
                                             "is only text.")
                                  .arg(placeOf(text_, open_.last().at));
        if (into_->problem_.isEmpty())
            flush();
    }

private:
    struct Open {
        int at = 0; // of its {
        QVector<Run> parts;
        bool holdsBraces = false;
    };

    // Outside the groups, braces read as they did before there were choices.
    void readOutside(QChar c, QChar next, int &at)
    {
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && next == c) {
            literal_ += c;
            doubled_ = true;
            ++at;
        } else if (c == QLatin1Char('{')) {
            open(at);
        } else if (c == QLatin1Char('}')) {
            into_->problem_ = QStringLiteral("The message has a } %1 that closes no {. Write \\} for a brace that is "
                                             "only text.")
                                  .arg(placeOf(text_, at));
            if (doubled_)
                into_->problem_ += QStringLiteral(" Outside braces, {{ writes one { as text.");
        } else {
            literal_ += c; // a | outside the groups is text
        }
    }

    Run &current() { return open_.isEmpty() ? into_->message_ : open_.last().parts.last(); }

    void flush()
    {
        if (literal_.isEmpty())
            return;
        into_->pieces_.push_back({literal_, false});
        current().push_back({int(into_->pieces_.size()) - 1, false});
        literal_.clear();
    }

    void open(int at)
    {
        flush();
        if (!open_.isEmpty())
            open_.last().holdsBraces = true;
        open_.push_back({at, {Run()}, false});
    }

    void close()
    {
        const Open &group = open_.last();
        if (group.parts.size() == 1 && !group.holdsBraces) {
            const QString name = literal_.trimmed();
            literal_.clear();
            open_.removeLast();
            into_->pieces_.push_back({name, true});
            current().push_back({int(into_->pieces_.size()) - 1, false});
        } else if (group.parts.size() == 1) {
            into_->problem_ = QStringLiteral(
                                  "The message's braces %1 hold other braces but no |, so they are neither a "
                                  "choice of texts nor a field.")
                                  .arg(placeOf(text_, group.at));
        } else {
            flush(); // into the part the } ends
            into_->groups_.push_back({open_.takeLast().parts});
            current().push_back({int(into_->groups_.size()) - 1, true});
        }
    }

    const QString &text_;
    MessageTemplate *into_;
    QVector<Open> open_;
    QString literal_;
    bool doubled_ = false; // a {{ or }} outside the groups came before
};

MessageTemplate::MessageTemplate(const QString &text)
{
    if (!text.contains(QLatin1Char('|'))) {
        readPlain(text);
        return;
    }
    VariantReader(text, this).read();
    if (!problem_.isEmpty()) {
        const QString problem = problem_;
        *this = MessageTemplate();
        readPlain(text);
        problem_ = problem;
    }
}

void MessageTemplate::readPlain(const QString &text)
{
    QString literal;
    const int size = text.size();
    for (int at = 0; at < size; ++at) {
        const QChar c = text[at];
        const QChar next = at + 1 < size ? text[at + 1] : QChar();
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && next == c) {
            literal += c; // {{ or }}
            ++at;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const int close = text.indexOf(QLatin1Char('}'), at + 1);
            const int reopen = text.indexOf(QLatin1Char('{'), at + 1);
            if (close >= 0 && (reopen < 0 || reopen > close)) {
                if (!literal.isEmpty())
                    pieces_.push_back({literal, false});
                literal.clear();
                pieces_.push_back({text.mid(at + 1, close - at - 1).trimmed(), true});
                at = close;
                continue;
            }
        }
        literal += c; // a lone brace is text
    }
    if (!literal.isEmpty())
        pieces_.push_back({literal, false});
    for (int index = 0; index < pieces_.size(); ++index)
        message_.push_back({index, false});
}

bool MessageTemplate::hasPlaceholders() const
{
    return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece &piece) { return piece.placeholder; });
}

bool MessageTemplate::isBlank() const
{
    return std::all_of(pieces_.begin(), pieces_.end(),
                       [](const Piece &piece) { return !piece.placeholder && piece.text.trimmed().isEmpty(); });
}

int MessageTemplate::columnOf(const QString &name, const QStringList &headers)
{
    const QString wanted = key(name);
    for (int column = 0; column < headers.size(); ++column)
        if (key(headers[column]) == wanted)
            return column;
    return -1;
}

QStringList MessageTemplate::unknownNames(const QStringList &headers) const
{
    QStringList unknown;
    QStringList keys;
    for (const Piece &piece : pieces_)
        if (piece.placeholder && columnOf(piece.text, headers) < 0 && !keys.contains(key(piece.text))) {
            unknown << piece.text;
            keys << key(piece.text);
        }
    return unknown;
}

bool MessageTemplate::hasValuesIn(const QStringList &headers, const QStringList &fields) const
{
    for (const Piece &piece : pieces_)
        if (piece.placeholder && fields.value(columnOf(piece.text, headers)).trimmed().isEmpty())
            return false;
    return true;
}

QString MessageTemplate::filledWith(const QStringList &headers, const QStringList &fields) const
{
    return filledWith(columnsIn(headers), fields);
}

QVector<int> MessageTemplate::columnsIn(const QStringList &headers) const
{
    QVector<int> columns;
    columns.reserve(pieces_.size());
    for (const Piece &piece : pieces_)
        columns << (piece.placeholder ? columnOf(piece.text, headers) : -1);
    return columns;
}

QString MessageTemplate::filledWith(const QVector<int> &columns, const QStringList &fields) const
{
    // A message without choices is all one run, chosen as it stands.
    const Run &pieces = hasVariants() ? chosenPieces(VariantChoice()) : message_;
    QString message;
    for (const Item &item : pieces) {
        const Piece &piece = pieces_[item.index];
        message += piece.placeholder ? fields.value(columns.value(item.index, -1)).trimmed() : piece.text;
    }
    return message;
}

VariantChoice MessageTemplate::chooseVariant(QRandomGenerator &random) const
{
    VariantChoice choice;
    choice.parts.reserve(groups_.size());
    for (const Group &group : groups_)
        choice.parts << int(random.bounded(quint32(group.parts.size())));
    return choice;
}

MessageTemplate MessageTemplate::chosen(const VariantChoice &choice) const
{
    MessageTemplate result;
    for (const Item &item : chosenPieces(choice)) {
        const Piece &piece = pieces_[item.index];
        if (!piece.placeholder && !result.pieces_.isEmpty() && !result.pieces_.last().placeholder)
            result.pieces_.last().text += piece.text;
        else
            result.pieces_.push_back(piece);
    }
    for (int index = 0; index < result.pieces_.size(); ++index)
        result.message_.push_back({index, false});
    return result;
}

// Walks the chosen parts with a stack of its own: groups may nest as deep as a message is long.
MessageTemplate::Run MessageTemplate::chosenPieces(const VariantChoice &choice) const
{
    struct Place {
        const Run *run;
        int next;
    };
    Run chosen;
    QVector<Place> places{{&message_, 0}};
    while (!places.isEmpty()) {
        Place &place = places.last();
        if (place.next == place.run->size()) {
            places.removeLast();
            continue;
        }
        const Item item = (*place.run)[place.next++];
        if (!item.group) {
            chosen << item;
            continue;
        }
        const QVector<Run> &parts = groups_[item.index].parts;
        const int part = choice.parts.value(item.index, 0);
        places.push_back({&parts[part >= 0 && part < parts.size() ? part : 0], 0});
    }
    return chosen;
}

// Parts that read alike count once: each piece, part and group gets a number that equal ones
// share, found from the innermost groups out (their order in groups_), so that counting stays
// linear in the message.
int MessageTemplate::textCount(int upTo) const
{
    const qint64 cap = qint64(upTo) + 1;
    QHash<QString, int> pieceIds;
    QHash<QVector<int>, int> runIds;
    QHash<QVector<int>, int> groupIds;
    QVector<int> groupId(groups_.size());
    QVector<qint64> groupCount(groups_.size());

    const auto countOf = [&](const Run &run) {
        qint64 count = 1;
        for (const Item &item : run)
            if (item.group)
                count = std::min(cap, count * groupCount[item.index]);
        return count;
    };
    const auto idOf = [&](const Run &run) {
        QVector<int> ids;
        for (const Item &item : run) {
            if (item.group) {
                ids << -1 - groupId[item.index];
                continue;
            }
            const Piece &piece = pieces_[item.index];
            const QString name = piece.placeholder ? QLatin1Char('{') + key(piece.text) : QLatin1Char('"') + piece.text;
            ids << *pieceIds.insert(name, pieceIds.value(name, pieceIds.size()));
        }
        return *runIds.insert(ids, runIds.value(ids, runIds.size()));
    };
    for (int index = 0; index < groups_.size(); ++index) {
        QVector<int> partIds;
        QSet<int> seen;
        qint64 count = 0;
        for (const Run &part : groups_[index].parts) {
            const int id = idOf(part);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            partIds << id;
            count = std::min(cap, count + countOf(part));
        }
        groupCount[index] = count;
        groupId[index] = *groupIds.insert(partIds, groupIds.value(partIds, groupIds.size()));
    }
    return int(countOf(message_));
}
