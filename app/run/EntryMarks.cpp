#include "app/run/EntryMarks.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStyle>

namespace {

constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kReasonRole = Qt::UserRole + 2;
constexpr int kTimeRole = Qt::UserRole + 3;

QStyle::StandardPixmap iconOf(EntryMark mark)
{
    switch (mark) {
    case EntryMark::None: break;
    case EntryMark::Sending: return QStyle::SP_ArrowRight;
    case EntryMark::Sent: return QStyle::SP_DialogApplyButton;
    case EntryMark::Skipped: return QStyle::SP_MessageBoxWarning;
    case EntryMark::NotReached: return QStyle::SP_MediaPause;
    case EntryMark::MaybeSent: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_CustomBase;
}

QString tooltip(EntryMark mark)
{
    switch (mark) {
    case EntryMark::Sending: return QCoreApplication::translate("Form", "Sending now");
    case EntryMark::Sent: return QCoreApplication::translate("Form", "Sent");
    case EntryMark::Skipped: return QCoreApplication::translate("Form", "Skipped");
    case EntryMark::NotReached: return QCoreApplication::translate("Form", "Not reached: the run ended before it");
    case EntryMark::MaybeSent:
        return QCoreApplication::translate("Form", "Maybe sent: something went out to it, but was not confirmed");
    case EntryMark::None: break;
    }
    return QString();
}

} // namespace

EntryMarks::EntryMarks(QListWidget *list)
    : list_(list)
{
    // Marks as tall as a line of text, so that a marked list keeps its rows' height.
    const int side = list->fontMetrics().height();
    list->setIconSize(QSize(side, side));
    for (EntryMark mark : kEntryMarks)
        if (mark != EntryMark::None)
            icons_.insert(mark, list->style()->standardIcon(iconOf(mark)));
    // An emptied list holds no marks, however it was emptied.
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { marked_ = false; });
}

void EntryMarks::set(int row, EntryMark mark, const QString &reason, const QString &time)
{
    QListWidgetItem *item = list_->item(row);
    if (!item || (at(row) == mark && reason.isEmpty() && time.isEmpty()))
        return;
    item->setData(kMarkRole, int(mark));
    item->setData(kReasonRole, reason);
    // A time says when the run learnt the outcome; an entry it never reached has none.
    const bool timed = mark != EntryMark::None && mark != EntryMark::NotReached;
    item->setData(kTimeRole, !timed ? QString() : time.isEmpty() ? currentTimeText() : time);
    item->setIcon(icons_.value(mark));
    item->setToolTip(reason.isEmpty() ? tooltip(mark) : tooltip(mark) + QStringLiteral(": ") + reason);
    marked_ = marked_ || mark != EntryMark::None;
}

EntryMark EntryMarks::at(int row) const
{
    const QListWidgetItem *item = list_->item(row);
    return item ? EntryMark(item->data(kMarkRole).toInt()) : EntryMark::None;
}

QString EntryMarks::reason(int row) const
{
    const QListWidgetItem *item = list_->item(row);
    return item ? item->data(kReasonRole).toString() : QString();
}

QString EntryMarks::time(int row) const
{
    const QListWidgetItem *item = list_->item(row);
    return item ? item->data(kTimeRole).toString() : QString();
}

void EntryMarks::clear()
{
    if (!marked_)
        return;
    for (int row = 0; row < list_->count(); ++row)
        set(row, EntryMark::None);
    marked_ = false;
}
