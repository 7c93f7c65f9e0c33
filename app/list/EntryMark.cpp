#include "app/list/EntryMark.h"

#include <QDateTime>

QString markName(EntryMark mark)
{
    switch (mark) {
    case EntryMark::None: break;
    case EntryMark::Sending: return QStringLiteral("sending");
    case EntryMark::Sent: return QStringLiteral("sent");
    case EntryMark::Skipped: return QStringLiteral("skipped");
    case EntryMark::NotReached: return QStringLiteral("not reached");
    case EntryMark::MaybeSent: return QStringLiteral("maybe sent");
    case EntryMark::Failed: return QStringLiteral("failed");
    }
    return QString();
}

std::optional<EntryMark> markNamed(const QString &name)
{
    for (EntryMark mark : kEntryMarks)
        if (name == markName(mark))
            return mark;
    return std::nullopt;
}

QString currentTimeText()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}
