#include "app/recipients/MessageTemplate.h"

#include <algorithm>

namespace {

QString key(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace

MessageTemplate::MessageTemplate(const QString &text)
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
    QString message;
    for (int index = 0; index < pieces_.size(); ++index) {
        const Piece &piece = pieces_[index];
        message += piece.placeholder ? fields.value(columns.value(index, -1)).trimmed() : piece.text;
    }
    return message;
}
