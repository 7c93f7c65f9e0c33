#pragma once

#include "automation/page/MessageStatus.h"

#include <QMetaType>
#include <QString>

class QListWidget;

Q_DECLARE_METATYPE(MessageStatus)

// What WhatsApp showed last of each sent entry's message, kept in the list's items beside their
// marks: a run notes it as the entry is sent, Check delivery as it looks again. It is no mark: a
// sent entry stays Sent whatever its ticks say.
namespace deliverystates {

MessageStatus at(const QListWidget *list, int row);
void set(QListWidget *list, int row, MessageStatus status);

// The name the journal and the run report keep ("delivered"), and back; an unknown name is
// Unknown.
QString nameOf(MessageStatus status);
MessageStatus named(const QString &name);

} // namespace deliverystates
