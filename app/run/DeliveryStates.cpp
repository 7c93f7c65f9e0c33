#include "app/run/DeliveryStates.h"

#include <QListWidget>

namespace {

constexpr int kStateRole = Qt::UserRole + 4;

} // namespace

namespace deliverystates {

MessageStatus at(const QListWidget *list, int row)
{
    const QListWidgetItem *item = list->item(row);
    return item ? MessageStatus(item->data(kStateRole).toInt()) : MessageStatus::Unknown;
}

void set(QListWidget *list, int row, MessageStatus status)
{
    if (QListWidgetItem *item = list->item(row); item && at(list, row) != status)
        item->setData(kStateRole, int(status));
}

QString nameOf(MessageStatus status)
{
    return QString::fromStdString(statusName(status));
}

MessageStatus named(const QString &name)
{
    return statusNamed(name.toStdString()).value_or(MessageStatus::Unknown);
}

} // namespace deliverystates
