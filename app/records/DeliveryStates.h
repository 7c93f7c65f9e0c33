#pragma once

#include "automation/page/MessageStatus.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(MessageStatus)

// What WhatsApp showed last of a sent entry's message is kept beside its mark (ListEntry::delivery),
// in the journal and in the run report, by these names.
namespace deliverystates {

// The name the journal and the run report keep ("delivered"), and back; an unknown name is
// Unknown.
QString nameOf(MessageStatus status);
MessageStatus named(const QString &name);

} // namespace deliverystates
