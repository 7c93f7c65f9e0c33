#include "automation/SendRun.h"

#include "automation/AutomationErrors.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace std::chrono;

namespace {

// How often a wait that a stop may end looks at the stop flag.
constexpr double kStopCheckSeconds = 0.25;

// Unwinds a run from wherever the operator's stop met it.
struct Stopped {};

std::string secondsText(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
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

std::string SendReport::summary(double chatTimeout) const
{
    std::string text;
    const auto list = [](const std::vector<SkippedEntry> &entries) {
        std::string joined;
        for (const SkippedEntry &skip : entries)
            joined += (joined.empty() ? "" : ", ") + skip.entry;
        return joined;
    };
    if (stoppedAt) {
        text = "The send run stopped at entry " + std::to_string(*stoppedAt + 1) + " of " + std::to_string(total) + " ("
            + stoppedEntry + "): " + (stoppedByOperator() ? "you stopped it." : failure)
            + "\nBefore it: " + std::to_string(sent) + " sent, " + std::to_string(skipped.size()) + " skipped. "
            + (stoppedByOperator() ? "It and the entries after it were not processed."
                                   : "The entries after it were not processed.");
    }
    if (!skipped.empty()) {
        text += (text.empty() ? "" : "\n") + std::string("Not sent, the chat was not ready within ")
            + secondsText(chatTimeout) + " seconds: " + list(skipped);
    }
    return text;
}

SendRun::SendRun(BrowserSession &session, const Settings &settings, std::ostream &out)
    : session_(session)
    , settings_(settings)
    , out_(out)
    , random_(std::random_device{}())
{
}

SendReport SendRun::run(const std::vector<std::string> &entries, const std::string &message,
                        const std::optional<std::string> &attachment)
{
    SendReport report;
    report.total = static_cast<int>(entries.size());
    const std::string encodedMessage = page::percentEncode(message);
    for (int index = 0; index < report.total; ++index) {
        const std::string &entry = entries[static_cast<size_t>(index)];
        committed_ = false;
        clicked_ = false;
        try {
            throwIfStopping();
            tell(index, EntryOutcome::Sending, {});
            if (sendTo(entry, encodedMessage, attachment)) {
                ++report.sent;
                tell(index, EntryOutcome::Sent, {});
            } else {
                const std::string reason = "not ready within " + secondsText(settings_.chatTimeout) + " s";
                report.skipped.push_back({entry, reason});
                tell(index, EntryOutcome::Skipped, reason);
            }
        } catch (const Stopped &) {
            stopAt(report, index, entry, {});
            break;
        } catch (const std::exception &error) {
            stopAt(report, index, entry, error.what());
            break;
        }
    }
    return report;
}

void SendRun::stopAt(SendReport &report, int index, const std::string &entry, const std::string &failure)
{
    report.stoppedAt = index;
    report.stoppedEntry = entry;
    report.failure = failure;
    report.stoppedEntryMaybeSent = clicked_;
    if (clicked_)
        tell(index, EntryOutcome::MaybeSent, failure.empty() ? "the run was stopped after a send click" : failure);
}

void SendRun::tell(int index, EntryOutcome outcome, const std::string &reason)
{
    if (listener_)
        listener_(index, outcome, reason);
}

bool SendRun::sendTo(const std::string &entry, const std::string &encodedMessage,
                     const std::optional<std::string> &attachment)
{
    session_.navigate(page::sendAddress(settings_.baseAddress, entry, encodedMessage));
    session_.runScript(page::kBeforeUnloadScript);
    try {
        waitUntilClickable(page::kSendControl, settings_.chatTimeout);
    } catch (const TimeoutError &) {
        return false;
    }
    if (attachment)
        sendAttachment(*attachment);
    waits();
    throwIfStopping();
    clickAncestor(page::kSendControl, 1, Click::Sends);
    // Not cut short by a stop: the next thing to leave this page may be the program itself.
    std::this_thread::sleep_for(duration<double>(settings_.settleSeconds));
    committed_ = false;
    return true;
}

void SendRun::sendAttachment(const std::string &path)
{
    // The browser would report a vanished file only as a driver error; say it plainly.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error))
        throw WebDriverError("", "the attachment " + path + " no longer exists or is not a file");
    waitUntilClickable(page::kAttachControl, settings_.controlTimeout);
    clickAncestor(page::kAttachControl, 2, Click::Opens);
    session_.typeInto(session_.findElement(page::kFileInput), path);
    waitUntilClickable(page::kAttachmentSendControl, settings_.controlTimeout);
    waits();
    throwIfStopping();
    clickAncestor(page::kAttachmentSendControl, 1, Click::Sends);
    // The file is on its way: this entry gets its message too, whatever happens to the run.
    committed_ = true;
    waitUntilClickable(page::kSendControl, settings_.controlTimeout);
}

void SendRun::clickAncestor(const page::Locator &locator, int levels, Click click)
{
    Element element = session_.findElement(locator);
    for (int level = 0; level < levels; ++level)
        element = session_.parentOf(element);
    // From here on the page may have sent, whatever the driver answers.
    if (click == Click::Sends)
        clicked_ = true;
    session_.click(element);
}

void SendRun::waits()
{
    std::uniform_real_distribution<double> length(settings_.pauseMin, settings_.pauseMax);
    const double seconds = length(random_);
    // A closed or broken output drops the line; the pause still happens in full.
    out_ << pauseLine(seconds) << '\n' << std::flush;
    out_.clear();
    try {
        waitUntilClickable(page::kPacingProbe, seconds);
    } catch (const TimeoutError &) {
        // The ordinary end of a pause.
    }
}

void SendRun::waitUntilClickable(const page::Locator &control, double seconds)
{
    if (!stop_ || committed_) {
        session_.waitUntilClickable(control.value, seconds);
        return;
    }
    // In short slices, so that a stop ends the wait within a fraction of a second.
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    for (;;) {
        throwIfStopping();
        const double left = duration<double>(deadline - steady_clock::now()).count();
        try {
            session_.waitUntilClickable(control.value, std::clamp(left, 0.0, kStopCheckSeconds));
            return;
        } catch (const TimeoutError &) {
            if (left <= kStopCheckSeconds)
                throw TimeoutError("\"" + std::string(control.value) + "\" was not clickable within "
                                   + secondsText(seconds) + " s");
        }
    }
}

bool SendRun::stopping() const
{
    return stop_ && *stop_ && !committed_;
}

void SendRun::throwIfStopping() const
{
    if (stopping())
        throw Stopped{};
}
