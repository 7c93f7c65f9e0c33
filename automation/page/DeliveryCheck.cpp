#include "automation/page/DeliveryCheck.h"

#include "automation/AutomationErrors.h"
#include "automation/page/WaitSlices.h"

namespace {

// Unwinds a check from wherever the operator's stop met it.
struct Stopped {};

} // namespace

DeliveryCheck::DeliveryCheck(BrowserSession &session, const Settings &settings)
    : session_(session)
    , settings_(settings)
    , elements_(session, settings.contract)
    , bubbles_(session, settings.contract)
{
}

DeliveryCheckReport DeliveryCheck::run(const std::vector<SentMessage> &messages)
{
    DeliveryCheckReport report;
    report.total = int(messages.size());
    for (int index = 0; index < report.total; ++index) {
        try {
            if (stop_ && *stop_)
                throw Stopped{};
            const std::optional<MessageStatus> status = look(messages[size_t(index)]);
            ++report.checked;
            if (listener_)
                listener_(index, status);
        } catch (const Stopped &) {
            report.stoppedAt = index;
            break;
        } catch (const std::exception &error) {
            report.stoppedAt = index;
            report.failure = error.what();
            break;
        }
    }
    return report;
}

std::optional<MessageStatus> DeliveryCheck::look(const SentMessage &message)
{
    session_.navigate(page::sendAddress(settings_.baseAddress, message.number, ""));
    session_.runScript(page::kBeforeUnloadScript);
    ChatLook chat;
    waitInSlices(settings_.chatTimeout, [&](double slice) {
        chat = elements_.waitForChat(slice, false);
        return chat.state != ChatState::NotReady;
    });
    switch (chat.state) {
    case ChatState::Ready: break;
    case ChatState::SignedOut:
        throw WebDriverError("",
                             "WhatsApp Web is signed out in the browser, so no chat can be looked at. Sign in "
                             "there (scan the code with your phone), then check again.");
    case ChatState::OpenElsewhere:
        throw WebDriverError("",
                             "WhatsApp is open in another window, so no chat can be looked at here. Choose "
                             "\"Use here\" in the browser window, then check again.");
    case ChatState::NotOnWhatsApp:
    case ChatState::Restricted:
    case ChatState::NotReady: return std::nullopt;
    }
    BubbleLook bubble;
    waitInSlices(settings_.bubbleTimeout, [&](double slice) {
        bubble = bubbles_.awaitLatest(message.sought, slice);
        return bubble.status != MessageStatus::Unknown;
    });
    if (bubble.status == MessageStatus::Unknown)
        return std::nullopt;
    return bubble.status;
}

template <typename Look> bool DeliveryCheck::waitInSlices(double seconds, Look look)
{
    if (!stop_)
        return look(seconds);
    return lookInSlices(
        seconds, [&](double slice, bool) { return look(slice); },
        [this] {
            if (*stop_)
                throw Stopped{};
        });
}
