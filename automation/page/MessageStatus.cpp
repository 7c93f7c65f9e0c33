#include "automation/page/MessageStatus.h"

namespace {

constexpr MessageStatus kStatuses[] = {MessageStatus::Unknown, MessageStatus::Pending, MessageStatus::Sent,
                                       MessageStatus::Delivered, MessageStatus::Read};

} // namespace

std::string statusName(MessageStatus status)
{
    switch (status) {
    case MessageStatus::Unknown: break;
    case MessageStatus::Pending: return "pending";
    case MessageStatus::Sent: return "sent";
    case MessageStatus::Delivered: return "delivered";
    case MessageStatus::Read: return "read";
    }
    return std::string();
}

std::optional<MessageStatus> statusNamed(const std::string &name)
{
    for (MessageStatus status : kStatuses)
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}

void StatusCounts::add(MessageStatus status)
{
    switch (status) {
    case MessageStatus::Unknown: break;
    case MessageStatus::Pending: ++pending; break;
    case MessageStatus::Sent: ++sent; break;
    case MessageStatus::Delivered: ++delivered; break;
    case MessageStatus::Read: ++read; break;
    }
}
