#include "app/window/EntryMarks.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStyle>

namespace {

QStyle::StandardPixmap iconOf(EntryMark mark)
{
    switch (mark) {
    case EntryMark::None: break;
    case EntryMark::Sending: return QStyle::SP_ArrowRight;
    case EntryMark::Sent: return QStyle::SP_DialogApplyButton;
    case EntryMark::Skipped: return QStyle::SP_MessageBoxWarning;
    case EntryMark::NotReached: return QStyle::SP_MediaPause;
    case EntryMark::MaybeSent: return QStyle::SP_MessageBoxQuestion;
    case EntryMark::Failed: return QStyle::SP_MessageBoxCritical;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

EntryMarks::EntryMarks(QListWidget *list)
{
    const int side = list->fontMetrics().height();
    list->setIconSize(QSize(side, side));
    for (EntryMark mark : kEntryMarks)
        if (mark != EntryMark::None)
            icons_.insert(mark, list->style()->standardIcon(iconOf(mark)));
}

QString EntryMarks::words(EntryMark mark)
{
    switch (mark) {
    case EntryMark::Sending: return QCoreApplication::translate("Form", "Sending now");
    case EntryMark::Sent: return QCoreApplication::translate("Form", "Sent");
    case EntryMark::Skipped: return QCoreApplication::translate("Form", "Skipped");
    case EntryMark::NotReached: return QCoreApplication::translate("Form", "Not reached: the run ended before it");
    case EntryMark::MaybeSent:
        return QCoreApplication::translate("Form", "Maybe sent: something went out to it, but was not confirmed");
    case EntryMark::Failed: return QCoreApplication::translate("Form", "Failed: WhatsApp could not send it");
    case EntryMark::None: break;
    }
    return QString();
}

QString EntryMarks::tip(EntryMark mark, const QString &reason)
{
    return reason.isEmpty() || mark == EntryMark::None ? words(mark) : words(mark) + QStringLiteral(": ") + reason;
}
