#pragma once

#include <optional>
#include <string>

// What the status icon of an outgoing message shows, from least to most: its clock (WhatsApp has
// not taken it yet), one tick (WhatsApp's server took it), two grey ticks (the other phone got it),
// two blue ticks (it was read). Unknown: no icon was read.
enum class MessageStatus { Unknown, Pending, Sent, Delivered, Read };

// "pending", "sent", "delivered", "read"; empty for Unknown. The page scripts, the journal and
// the run report use these names.
std::string statusName(MessageStatus status);
// The status a name stands for; "" is Unknown, and nullopt a name that is none of these.
std::optional<MessageStatus> statusNamed(const std::string &name);

// How many messages showed each status.
struct StatusCounts {
    int pending = 0;
    int sent = 0;
    int delivered = 0;
    int read = 0;

    void add(MessageStatus status);
};
