#include "automation/page/MessageSender.h"

#include "automation/AutomationErrors.h"
#include "automation/page/Restriction.h"
#include "automation/page/SecondsText.h"
#include "automation/page/WaitSlices.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace std::chrono;

namespace {

// So many "not on WhatsApp" in a row stop the run.
constexpr int kNotOnWhatsAppLimit = 3;

// Unwinds a run from wherever the operator's stop met it.
struct Stopped {};

// Unwinds a run from the entry whose file (or message) WhatsApp could not send.
struct Failed {
    bool file;
};

} // namespace

std::string pauseLine(double seconds)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed);
    std::string number(digits, result.ptr);
    if (number.find('.') == std::string::npos)
        number += ".0";
    return "waiting for " + number + " sec";
}

MessageSender::MessageSender(BrowserSession &session, const Settings &settings, std::ostream &out)
    : session_(session)
    , settings_(settings)
    , elements_(session, settings.contract)
    , bubbles_(session, settings.contract)
    , out_(out)
    , random_(std::random_device{}())
{
}

SendReport MessageSender::run(const std::vector<std::string> &entries, const std::string &message,
                              const std::optional<std::string> &attachment)
{
    return run(entries, std::vector<std::string>(entries.size(), message), attachment);
}

SendReport MessageSender::run(const std::vector<std::string> &entries, const std::vector<std::string> &messages,
                              const std::optional<std::string> &attachment)
{
    SendReport report;
    report.total = static_cast<int>(std::min(entries.size(), messages.size()));
    if (report.total > 0 && restrictedBeforeAnyChat(report, entries.front()))
        return report;
    int notOnWhatsAppInARow = 0;
    bool breakDue = false;
    for (int index = 0; index < report.total; ++index) {
        const std::string &entry = entries[static_cast<size_t>(index)];
        committed_ = false;
        messageOwed_ = false;
        clicked_ = false;
        maybeSentReason_.clear();
        current_ = index;
        try {
            throwIfStopping();
            // Before the break: a run that may not go on need not rest first.
            if (const std::string limit = limit_ ? limit_() : std::string(); !limit.empty()) {
                stopAt(report, index, entry, limit);
                report.stoppedAtLimit = true;
                break;
            }
            if (breakDue)
                rest();
            breakDue = false;
            tell(index, SendEvent::Sending, {});
            const Delivery delivery = sendTo(entry, messages[static_cast<size_t>(index)], attachment);
            notOnWhatsAppInARow = delivery.kind == Delivery::NotOnWhatsApp ? notOnWhatsAppInARow + 1 : 0;
            if (delivery.kind == Delivery::Sent) {
                ++report.sent;
                report.statuses.add(delivery.status);
                breakDue = settings_.pacing.breakFollows(report.sent);
                if (statusListener_)
                    statusListener_(index, delivery.status);
                tell(index, SendEvent::Sent, {});
                continue;
            }
            const std::string reason = delivery.kind == Delivery::NotReady
                ? "not ready within " + secondsText(settings_.chatTimeout) + " s"
                : "not on WhatsApp" + (delivery.words.empty() ? std::string() : ": " + delivery.words);
            report.skipped.push_back({entry, reason});
            tell(index, SendEvent::Skipped, reason);
            if (notOnWhatsAppInARow == kNotOnWhatsAppLimit) {
                // Proof of nothing: WhatsApp says this of good numbers too while it limits new
                // chats. The run goes on from the first of them next time.
                const int first = index + 1 - kNotOnWhatsAppLimit;
                report.skipped.resize(report.skipped.size() - kNotOnWhatsAppLimit);
                stopAt(report, first, entries[static_cast<size_t>(first)],
                       "WhatsApp said of " + std::to_string(kNotOnWhatsAppLimit)
                           + " numbers in a row that they are not on WhatsApp (\"" + delivery.words
                           + "\"). It may be limiting how many new chats are opened, so these numbers were not "
                             "proven wrong. Wait a while; Send Message then continues from the first of them.");
                break;
            }
        } catch (const Stopped &) {
            stopAt(report, index, entry, {});
            break;
        } catch (const Failed &failed) {
            failAt(report, index, entry, failed.file);
            break;
        } catch (const std::exception &error) {
            stopAt(report, index, entry, error.what());
            break;
        }
    }
    return report;
}

void MessageSender::stopAt(SendReport &report, int index, const std::string &entry, const std::string &failure)
{
    report.stoppedAt = index;
    report.stoppedEntry = entry;
    report.failure = failure;
    report.stoppedEntryMaybeSent = clicked_;
    if (clicked_)
        tell(index, SendEvent::MaybeSent,
             !maybeSentReason_.empty() ? maybeSentReason_
                 : failure.empty()     ? "the run was stopped after a send click"
                                       : failure);
}

bool MessageSender::restrictedBeforeAnyChat(SendReport &report, const std::string &first)
{
    try {
        const std::optional<std::string> words = elements_.restrictionShown();
        if (!words)
            return false;
        stopAt(report, 0, first, timelockMessage(*words));
    } catch (const std::exception &error) {
        stopAt(report, 0, first, error.what());
    }
    return true;
}

void MessageSender::failAt(SendReport &report, int index, const std::string &entry, bool file)
{
    const std::string what = file ? "its file" : "its message";
    report.stoppedAt = index;
    report.stoppedEntry = entry;
    report.stoppedEntryFailed = true;
    report.failure = "WhatsApp could not send " + what + " to " + entry
        + ": the chat shows its red sign (\"Something went wrong\") where the ticks would be. Nothing more was sent, "
          "and nothing is sent again by itself: the chat in the browser offers to resend it. Send Message "
          "continues after this number.";
    tell(index, SendEvent::Failed, "WhatsApp could not send " + what);
}

void MessageSender::tell(int index, SendEvent outcome, const std::string &reason)
{
    if (listener_)
        listener_(index, outcome, reason);
}

MessageSender::Delivery MessageSender::sendTo(const std::string &entry, const std::string &message,
                                              const std::optional<std::string> &attachment)
{
    const bool withText = !message.empty();
    if (!withText && !attachment)
        throw WebDriverError("", "there is nothing to send: the message is empty and there is no file");
    session_.navigate(page::sendAddress(settings_.baseAddress, entry, page::percentEncode(message)));
    session_.runScript(page::kBeforeUnloadScript);
    const ChatLook chat = waitForChat(withText);
    switch (chat.state) {
    case ChatState::Ready: break;
    case ChatState::NotOnWhatsApp: elements_.dismissDialog(); return {Delivery::NotOnWhatsApp, chat.words};
    case ChatState::SignedOut:
        throw WebDriverError("",
                             "WhatsApp Web is signed out in the browser, so nothing can be sent. Sign in there "
                             "(scan the code with your phone); Send Message then continues from this number.");
    case ChatState::OpenElsewhere:
        throw WebDriverError("",
                             "WhatsApp is open in another window, so nothing can be sent here. Choose \"Use "
                             "here\" in the browser window; Send Message then continues from this number.");
    case ChatState::Restricted: throw WebDriverError("", timelockMessage(chat.words));
    case ChatState::NotReady:
        // The chat opened, yet nothing finds its send control: every number would meet this.
        if (withText && chat.composer && !chat.sendControlFound)
            throw elements_.changedPage(settings_.contract.sendControl);
        // A dialog the contract does not know stands in place of the chat: nothing is clicked, and
        // the run stops rather than try the next number, which would meet it too.
        if (chat.dialog)
            throw WebDriverError(
                "", !countdownIn(chat.words).empty() ? timelockMessage(chat.words) : unknownDialogMessage(chat.words));
        return {Delivery::NotReady, {}};
    }
    std::vector<Outgoing> messages;
    if (attachment) {
        messageOwed_ = withText;
        messages.push_back(sendAttachment(*attachment));
        if (withText)
            restoreMessage(message);
    }
    if (withText) {
        waits();
        throwIfStopping();
        // A file that failed meanwhile: its text does not go without it.
        throwIfFailed(messages);
        Outgoing text{bubbles_.noteRows(), {message, {}}, {}, settings_.takenTimeout};
        text.clickedAt = steady_clock::now();
        click(settings_.contract.sendControl, Click::Sends);
        messageOwed_ = false;
        findBubble(text);
        messages.push_back(text);
    }
    const MessageStatus status = awaitTaken(messages);
    // The least wait after the last click, however soon WhatsApp took it; not cut short by a
    // stop: the next thing to leave this page may be the program itself.
    std::this_thread::sleep_until(messages.back().clickedAt
                                  + duration_cast<steady_clock::duration>(duration<double>(settings_.settleSeconds)));
    committed_ = false;
    return {Delivery::Sent, {}, status};
}

std::string MessageSender::unknownDialogMessage(const std::string &words) const
{
    const std::string &hint = settings_.contract.overrideHint;
    return "WhatsApp showed a dialog in place of the chat, so nothing was clicked, and nothing was sent to this number "
           "or after it; it may be a limit on new chats. Send Message continues from this number. WhatsApp says: \""
        + words
        + "\". If these words say that the number is not on WhatsApp, in a language Quenvara does not know yet, add "
          "them to the \"words\" of \"notOnWhatsAppDialog\" in a page-contract.json, beside the built-in ones"
        + (hint.empty() ? std::string() : " (" + hint + ")") + "; such numbers are then skipped.";
}

template <typename Look> bool MessageSender::waitInSlices(double seconds, Look look)
{
    if (!stop_ || committed_)
        return look(seconds, true);
    // In short slices, so that a stop ends the wait within a fraction of a second.
    throwIfStopping();
    return lookInSlices(seconds, look, [this] { throwIfStopping(); });
}

template <typename Look> bool MessageSender::watchInSlices(double seconds, Look look)
{
    if (!stop_)
        return look(seconds, true);
    // Looks first: a message already taken is not lost to a stop. While the entry's message is
    // still to go after its file, a stop waits for it.
    return lookInSlices(seconds, look, [this] {
        if (*stop_ && !messageOwed_) {
            maybeSentReason_ = "the run was stopped before WhatsApp took it";
            throw Stopped{};
        }
    });
}

ChatLook MessageSender::waitForChat(bool withText)
{
    ChatLook chat;
    waitInSlices(settings_.chatTimeout, [&](double slice, bool) {
        chat = elements_.waitForChat(slice, withText);
        return chat.state != ChatState::NotReady;
    });
    return chat;
}

MessageSender::Outgoing MessageSender::sendAttachment(const std::string &path)
{
    const page::Contract &contract = settings_.contract;
    // The browser would report a vanished file only as a driver error; say it plainly.
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw WebDriverError("", "the attachment " + path + " no longer exists or is not a file");
    // A file takes its upload's time on top: at the slowest rate WhatsApp is worth using at.
    const auto bytes = std::filesystem::file_size(file, error);
    Outgoing sent{0, {{}, file.filename().u8string()}, {}, settings_.takenTimeout};
    if (!error)
        sent.limitSeconds += std::ceil(double(bytes) / settings_.uploadBytesPerSecond);
    waitUntilClickable(contract.attachControl, settings_.controlTimeout, PageElements::Missing::PageChanged);
    click(contract.attachControl, Click::Opens);
    // Right after the click: the old page keeps its file input in the menu.
    std::optional<Element> input = elements_.findIfAny(contract.fileInput);
    if (input) {
        session_.typeInto(*input, path);
    } else {
        session_.typeInto(fileInputOfTodaysMenu(), path);
        elements_.quietFileDialogs(false);
    }
    waitUntilClickable(contract.attachmentSendControl, settings_.controlTimeout, PageElements::Missing::PageChanged);
    // The preview starts its caption with what the message box held: the file goes without one.
    if (const std::optional<std::string> caption = elements_.caption(true); caption && !caption->empty())
        throw WebDriverError("",
                             "the file's caption box still held \"" + *caption
                                 + "\" after it was emptied, so the file was not sent");
    waits();
    throwIfStopping();
    sent.token = bubbles_.noteRows();
    sent.clickedAt = steady_clock::now();
    const Element control = click(contract.attachmentSendControl, Click::Sends);
    // The file is on its way: this entry gets its message too, whatever happens to the run.
    committed_ = true;
    // Today's preview sends with the same icon as the chat: the wait below must not find the
    // preview's own control again.
    elements_.waitUntilGone(control, settings_.controlTimeout);
    findBubble(sent);
    return sent;
}

void MessageSender::restoreMessage(const std::string &message)
{
    switch (elements_.putMessage(message)) {
    case PageElements::Put::Held:
    case PageElements::Put::Put: break;
    case PageElements::Put::NoMessageBox: throw elements_.changedPage(settings_.contract.composer);
    case PageElements::Put::Refused:
        throw WebDriverError("",
                             "the chat's message box would not take the message again after its file went, so "
                             "the message was not sent");
    }
    waitUntilClickable(settings_.contract.sendControl, settings_.controlTimeout);
}

void MessageSender::findBubble(const Outgoing &message)
{
    BubbleLook look;
    watchInSlices(settings_.bubbleTimeout, [&](double slice, bool) {
        look = bubbles_.awaitBubble(message.token, message.sought, slice);
        return look.status != MessageStatus::Unknown || look.failed;
    });
    if (look.failed)
        throw Failed{!message.sought.fileName.empty()};
    // The bubble shows at once on the click: a page of another form would cost every number
    // the whole wait for WhatsApp's tick.
    if (look.status == MessageStatus::Unknown)
        throw look.found ? bubbles_.noStatus() : bubbles_.noBubble();
}

void MessageSender::throwIfFailed(const std::vector<Outgoing> &messages)
{
    for (const Outgoing &message : messages)
        if (bubbles_.awaitTaken(message.token, 0).failed)
            throw Failed{!message.sought.fileName.empty()};
}

MessageStatus MessageSender::awaitTaken(const std::vector<Outgoing> &messages)
{
    MessageStatus least = MessageStatus::Read;
    for (const Outgoing &message : messages) {
        const double left = message.limitSeconds - duration<double>(steady_clock::now() - message.clickedAt).count();
        BubbleLook look;
        const bool taken = watchInSlices(std::max(left, 0.0), [&](double slice, bool) {
            look = bubbles_.awaitTaken(message.token, slice);
            return look.status > MessageStatus::Pending || look.failed;
        });
        if (look.failed)
            throw Failed{!message.sought.fileName.empty()};
        if (!taken) {
            const std::string limit = secondsText(message.limitSeconds);
            maybeSentReason_ = "WhatsApp had not taken it after " + limit + " s";
            throw TimeoutError("WhatsApp had not taken its "
                               + std::string(message.sought.text.empty() ? "file" : "message") + " after " + limit
                               + " s, so nothing more was sent. The connection may be slow or down, or WhatsApp may "
                                 "be holding back this account's messages.");
        }
        least = std::min(least, look.status);
    }
    return least;
}

Element MessageSender::fileInputOfTodaysMenu()
{
    const page::Contract &contract = settings_.contract;
    // Today's menu makes its file input when an item is clicked, and clicks it, which would open
    // the system's file dialog and leave it open over the browser: the page's click is quieted.
    elements_.quietFileDialogs(true);
    waitUntilClickable(contract.documentItem, settings_.controlTimeout, PageElements::Missing::PageChanged);
    click(contract.documentItem, Click::Opens);
    const bool present = waitInSlices(settings_.controlTimeout, [&](double slice, bool) {
        try {
            elements_.waitUntilPresent(contract.fileInput, slice);
            return true;
        } catch (const TimeoutError &) {
            return false;
        }
    });
    if (!present)
        throw elements_.changedPage(contract.fileInput);
    return elements_.find(contract.fileInput);
}

Element MessageSender::click(const page::Control &control, Click click)
{
    Element element = elements_.find(control);
    if (click == Click::Sends && !clicked_) {
        tell(current_, SendEvent::Committing, {});
        throwIfStopping();
    }
    // From here on the page may have sent, whatever the driver answers.
    if (click == Click::Sends)
        clicked_ = true;
    session_.click(element);
    return element;
}

void MessageSender::waits()
{
    std::uniform_real_distribution<double> length(settings_.pacing.pauseMinSeconds, settings_.pacing.pauseMaxSeconds);
    const double seconds = length(random_);
    // A closed or broken output drops the line; the pause still happens in full.
    out_ << pauseLine(seconds) << '\n' << std::flush;
    out_.clear();
    try {
        waitUntilClickable(settings_.contract.pacingProbe, seconds);
    } catch (const TimeoutError &) {
        // The ordinary end of a pause.
    }
}

void MessageSender::rest()
{
    const double minutes = settings_.pacing.breakMinutes;
    std::uniform_real_distribution<double> length(minutes * 60, minutes * 1.5 * 60);
    const double seconds = length(random_);
    if (breakListener_)
        breakListener_(seconds);
    waitInSlices(seconds, [](double slice, bool) {
        std::this_thread::sleep_for(duration<double>(slice));
        return false;
    });
}

void MessageSender::waitUntilClickable(const page::Control &control, double seconds, PageElements::Missing missing)
{
    const bool clickable = waitInSlices(seconds, [&](double slice, bool last) {
        try {
            elements_.waitUntilClickable(control, slice, last ? missing : PageElements::Missing::TimesOut);
            return true;
        } catch (const TimeoutError &) {
            return false;
        }
    });
    if (!clickable)
        throw TimeoutError("the " + control.name + " was not clickable within " + secondsText(seconds) + " s");
}

bool MessageSender::stopping() const
{
    return stop_ && *stop_ && !committed_;
}

void MessageSender::throwIfStopping() const
{
    if (stopping())
        throw Stopped{};
}
