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

// Characters of a UTF-8 text, for the operator: a letter of another script is one.
size_t characters(const std::string &utf8)
{
    return size_t(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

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
    std::vector<Parcel> parcels;
    for (size_t index = 0; index < entries.size() && index < messages.size(); ++index) {
        parcels.push_back({entries[index], messages[index], {}});
        if (attachment)
            parcels.back().files.push_back({*attachment, false});
    }
    return run(parcels);
}

SendReport MessageSender::run(const std::vector<Parcel> &parcels, bool messageAsCaption)
{
    messageAsCaption_ = messageAsCaption;
    SendReport report;
    report.total = static_cast<int>(parcels.size());
    if (report.total > 0 && restrictedBeforeAnyChat(report, parcels.front().entry))
        return report;
    int notOnWhatsAppInARow = 0;
    bool breakDue = false;
    for (int index = 0; index < report.total; ++index) {
        const Parcel &parcel = parcels[static_cast<size_t>(index)];
        const std::string &entry = parcel.entry;
        committed_ = false;
        owed_ = false;
        clicked_ = false;
        maybeSentReason_.clear();
        current_ = index;
        try {
            throwIfStopping();
            // Before the break: a run that may not go on need not rest first.
            if (const std::string end = passGate(); !end.empty()) {
                stopAt(report, index, entry, end);
                report.stoppedAtLimit = true;
                break;
            }
            if (breakDue)
                rest();
            breakDue = false;
            tell(index, SendEvent::Sending, {});
            const Delivery delivery = sendTo(parcel);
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
                stopAt(report, first, parcels[static_cast<size_t>(first)].entry,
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

std::string MessageSender::passGate()
{
    for (;;) {
        const GateAnswer answer = gate_ ? gate_() : GateAnswer{};
        if (answer.kind == GateAnswer::Kind::Go)
            return {};
        if (answer.kind == GateAnswer::Kind::End)
            return answer.reason.empty() ? std::string("the run may not go on") : answer.reason;
        if (waitListener_)
            waitListener_(answer.until);
        while (settings_.clock->now() < answer.until) {
            throwIfStopping();
            settings_.clock->sleepUntil(answer.until, std::chrono::milliseconds(250));
        }
    }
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

MessageSender::Delivery MessageSender::sendTo(const Parcel &parcel)
{
    const std::string &message = parcel.message;
    const bool withText = !message.empty();
    if (!withText && parcel.files.empty())
        throw WebDriverError("", "there is nothing to send: the message is empty and there is no file");
    session_.navigate(page::sendAddress(settings_.baseAddress, parcel.entry, page::percentEncode(message)));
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
    // With a file, the message goes as the last file's caption when so chosen.
    const bool captioned = messageAsCaption_ && withText && !parcel.files.empty();
    for (size_t file = 0; file < parcel.files.size(); ++file) {
        const bool last = file + 1 == parcel.files.size();
        // Once something went, the rest of the entry goes too, whatever a stop says.
        owed_ = !last || (withText && !captioned);
        messages.push_back(sendAttachment(parcel.files[file], captioned && last ? message : std::string()));
    }
    if (captioned) {
        // The message went with the file: none stays behind in the chat's message box.
        elements_.putMessage(std::string());
    } else if (withText) {
        if (!parcel.files.empty())
            restoreMessage(message);
        waits();
        throwIfStopping();
        // A file that failed meanwhile: its text does not go without it.
        throwIfFailed(messages);
        Outgoing text{bubbles_.noteRows(), {message, {}}, {}, settings_.takenTimeout};
        text.clickedAt = steady_clock::now();
        click(settings_.contract.sendControl, Click::Sends);
        owed_ = false;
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
        if (*stop_ && !owed_) {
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

MessageSender::Outgoing MessageSender::sendAttachment(const FileToSend &toSend, const std::string &caption)
{
    const page::Contract &contract = settings_.contract;
    const std::string &path = toSend.path;
    // The browser would report a vanished file only as a driver error; say it plainly.
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw WebDriverError("", "the attachment " + path + " no longer exists or is not a file");
    // A file takes its upload's time on top: at the slowest rate WhatsApp is worth using at.
    const auto bytes = std::filesystem::file_size(file, error);
    Outgoing sent{0, {caption, file.filename().u8string(), toSend.asMedia}, {}, settings_.takenTimeout};
    if (!error)
        sent.limitSeconds += std::ceil(double(bytes) / settings_.uploadBytesPerSecond);
    waitUntilClickable(contract.attachControl, settings_.controlTimeout, PageElements::Missing::PageChanged);
    click(contract.attachControl, Click::Opens);
    // Right after the click: the old page keeps its file input in the menu, which takes any file
    // as a document.
    if (std::optional<Element> input = elements_.findIfAny(contract.fileInput)) {
        sent.sought.media = false;
        session_.typeInto(*input, path);
    } else {
        session_.typeInto(fileInputOfTodaysMenu(toSend.asMedia), path);
        elements_.quietFileDialogs(false);
    }
    waitUntilClickable(contract.attachmentSendControl, settings_.controlTimeout, PageElements::Missing::PageChanged);
    fillCaption(caption);
    waits();
    throwIfStopping();
    sent.token = bubbles_.noteRows();
    sent.clickedAt = steady_clock::now();
    const Element control = click(contract.attachmentSendControl, Click::Sends);
    // The file is on its way: this entry gets the rest of what it is sent too, whatever happens.
    committed_ = true;
    // Today's preview sends with the same icon as the chat: the wait below must not find the
    // preview's own control again.
    elements_.waitUntilGone(control, settings_.controlTimeout);
    findBubble(sent);
    return sent;
}

void MessageSender::fillCaption(const std::string &caption)
{
    // The preview starts its caption with what the message box held.
    if (caption.empty()) {
        if (const std::optional<std::string> held = elements_.caption(true); held && !held->empty())
            throw WebDriverError("",
                                 "the file's caption box still held \"" + *held
                                     + "\" after it was emptied, so the file was not sent");
        return;
    }
    const std::optional<std::string> held = elements_.setCaption(caption);
    if (!held)
        throw elements_.changedPage(settings_.contract.captionBox);
    // Never a message cut short: a caption box that took less stops the run here.
    if (*held != caption)
        throw WebDriverError("",
                             "WhatsApp's caption box took " + std::to_string(characters(*held)) + " of the message's "
                                 + std::to_string(characters(caption))
                                 + " characters, so nothing more was sent to this number; a shorter message, or "
                                   "the message after the file (Message as caption off), goes whole");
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

Element MessageSender::fileInputOfTodaysMenu(bool media)
{
    const page::Contract &contract = settings_.contract;
    const page::Control &item = media ? contract.mediaItem : contract.documentItem;
    const page::Control &input = media ? contract.mediaFileInput : contract.fileInput;
    // Today's menu makes its file input when an item is clicked, and clicks it, which would open
    // the system's file dialog and leave it open over the browser: the page's click is quieted.
    elements_.quietFileDialogs(true);
    waitUntilClickable(item, settings_.controlTimeout, PageElements::Missing::PageChanged);
    click(item, Click::Opens);
    const bool present = waitInSlices(settings_.controlTimeout, [&](double slice, bool) {
        try {
            elements_.waitUntilPresent(input, slice);
            return true;
        } catch (const TimeoutError &) {
            return false;
        }
    });
    if (!present)
        throw elements_.changedPage(input);
    return elements_.find(input);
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
