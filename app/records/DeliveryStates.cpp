#include "app/records/DeliveryStates.h"

namespace deliverystates {

QString nameOf(MessageStatus status)
{
    return QString::fromStdString(statusName(status));
}

MessageStatus named(const QString &name)
{
    return statusNamed(name.toStdString()).value_or(MessageStatus::Unknown);
}

} // namespace deliverystates
