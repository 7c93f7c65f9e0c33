#pragma once

#include "automation/Settings.h"
#include "automation/page/MessageBubbles.h"
#include "automation/page/MessageStatus.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A message a run sent, to be looked at again: the number's chat, and how its bubble is known.
struct SentMessage {
    std::string number;
    SoughtMessage sought;
};

// How a delivery check went.
struct DeliveryCheckReport {
    int total = 0;
    int checked = 0; // the messages looked at, found or not
    // Set when the check ended before its last message: `failure` says why, or is empty when the
    // operator stopped it.
    std::optional<int> stoppedAt;
    std::string failure;
};

// Looks again at messages a run sent: opens each number's chat by its address, without text (so
// there is no send control, and nothing is clicked), finds the newest bubble of the message and
// reads its status. No pause: nothing is sent.
class DeliveryCheck {
public:
    // Told on the check's thread for each message: what its bubble shows, or nullopt when the
    // chat did not open or shows no bubble of it.
    using Listener = std::function<void(int index, std::optional<MessageStatus> status)>;

    DeliveryCheck(BrowserSession &session, const Settings &settings);

    // Once `stop` turns true the check ends at its next safe point, within a quarter second.
    void setStopFlag(const std::atomic<bool> *stop) { stop_ = stop; }
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Never throws for a failure of the browser: it ends the check and is in the report.
    DeliveryCheckReport run(const std::vector<SentMessage> &messages);

private:
    std::optional<MessageStatus> look(const SentMessage &message);
    // Calls look(slice) in quarter-second slices until it returns true or `seconds` have passed,
    // with a stop check between slices.
    template <typename Look> bool waitInSlices(double seconds, Look look);

    BrowserSession &session_;
    const Settings &settings_;
    PageElements elements_;
    MessageBubbles bubbles_;
    const std::atomic<bool> *stop_ = nullptr;
    Listener listener_;
};
