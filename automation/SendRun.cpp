#include "automation/SendRun.h"

#include "automation/AutomationErrors.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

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
    const auto list = [](const std::vector<std::string> &entries) {
        std::string joined;
        for (const std::string &entry : entries)
            joined += (joined.empty() ? "" : ", ") + entry;
        return joined;
    };
    if (stoppedAt) {
        text = "The send run stopped at entry " + std::to_string(*stoppedAt + 1) + " of " + std::to_string(total) + " ("
            + stoppedEntry + "): " + failure + "\nBefore it: " + std::to_string(sent) + " sent, "
            + std::to_string(skipped.size()) + " skipped. The entries after it were not processed.";
    }
    if (!skipped.empty()) {
        std::ostringstream seconds;
        seconds << chatTimeout;
        text += (text.empty() ? "" : "\n") + std::string("Not sent, the chat was not ready within ") + seconds.str()
            + " seconds: " + list(skipped);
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
        try {
            if (sendTo(entry, encodedMessage, attachment))
                ++report.sent;
            else
                report.skipped.push_back(entry);
        } catch (const std::exception &error) {
            report.stoppedAt = index;
            report.stoppedEntry = entry;
            report.failure = error.what();
            break;
        }
    }
    return report;
}

bool SendRun::sendTo(const std::string &entry, const std::string &encodedMessage,
                     const std::optional<std::string> &attachment)
{
    session_.navigate(page::sendAddress(settings_.baseAddress, entry, encodedMessage));
    session_.runScript(page::kBeforeUnloadScript);
    try {
        session_.waitUntilClickable(page::kSendControl.value, settings_.chatTimeout);
    } catch (const TimeoutError &) {
        return false;
    }
    if (attachment)
        sendAttachment(*attachment);
    waits();
    clickAncestor(page::kSendControl, 1);
    std::this_thread::sleep_for(std::chrono::duration<double>(settings_.settleSeconds));
    return true;
}

void SendRun::sendAttachment(const std::string &path)
{
    // The browser would report a vanished file only as a driver error; say it plainly.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error))
        throw WebDriverError("", "the attachment " + path + " no longer exists or is not a file");
    session_.waitUntilClickable(page::kAttachControl.value, settings_.controlTimeout);
    clickAncestor(page::kAttachControl, 2);
    session_.typeInto(session_.findElement(page::kFileInput), path);
    session_.waitUntilClickable(page::kAttachmentSendControl.value, settings_.controlTimeout);
    waits();
    clickAncestor(page::kAttachmentSendControl, 1);
    session_.waitUntilClickable(page::kSendControl.value, settings_.controlTimeout);
}

void SendRun::clickAncestor(const page::Locator &locator, int levels)
{
    Element element = session_.findElement(locator);
    for (int level = 0; level < levels; ++level)
        element = session_.parentOf(element);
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
        session_.waitUntilClickable(page::kPacingProbe.value, seconds);
    } catch (const TimeoutError &) {
        // The ordinary end of a pause.
    }
}
