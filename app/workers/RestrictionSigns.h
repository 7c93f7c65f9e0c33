#pragma once

#include "automation/page/MessageStatus.h"

#include <QDateTime>
#include <QVector>

#include <optional>

// A message a delivery check looked at, as the signs of a restriction weigh it.
struct CheckedMessage {
    bool newContact = false; // the send history had never reached its number before
    QDateTime sentAt;
    std::optional<MessageStatus> status; // nullopt: not found
};

// WhatsApp's sign of a restricted account: messages to new contacts that it takes (one tick)
// but never delivers. Counted over the messages to new contacts found an hour or more after they
// went.
struct RestrictionSigns {
    int weighed = 0;
    int stillOneTick = 0;

    // Most of them still at one tick, of at least so many that one phone left off is no sign.
    bool suspected() const { return weighed >= kFewest && 2 * stillOneTick > weighed; }

    static constexpr int kFewest = 3;
};

RestrictionSigns restrictionSigns(const QVector<CheckedMessage> &messages, const QDateTime &now);
