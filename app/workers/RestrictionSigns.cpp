#include "app/workers/RestrictionSigns.h"

RestrictionSigns restrictionSigns(const QVector<CheckedMessage> &messages, const QDateTime &now)
{
    RestrictionSigns signs;
    for (const CheckedMessage &message : messages) {
        // A message not found says nothing either way; a recent one has not had its time.
        if (!message.newContact || !message.status || !message.sentAt.isValid() || message.sentAt.secsTo(now) < 3600)
            continue;
        ++signs.weighed;
        signs.stillOneTick += *message.status <= MessageStatus::Sent;
    }
    return signs;
}
