#include "app/EntryMark.h"

#include <QDateTime>

#include <iterator>

namespace {

const char *const kNames[] = {"", "sending", "sent", "skipped", "not reached", "maybe sent"};

} // namespace

QString markName(EntryMark mark)
{
    return QString::fromLatin1(kNames[int(mark)]);
}

std::optional<EntryMark> markNamed(const QString &name)
{
    for (int mark = 0; mark < int(std::size(kNames)); ++mark)
        if (name == QLatin1String(kNames[mark]))
            return EntryMark(mark);
    return std::nullopt;
}

QString currentTimeText()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}
