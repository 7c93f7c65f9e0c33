#include "app/workers/Browser.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserStart.h"

Browser::Browser(const Settings &settings)
    : settings_(settings)
{
}

Browser::~Browser()
{
    if (starting_.valid())
        starting_.wait();
}

void Browser::startInBackground()
{
    starting_ = std::async(std::launch::async,
                           [this] { return startBrowser(settings_, page::startAddress(settings_.baseAddress)); });
}

void Browser::awaitStart()
{
    adopt(starting_.get());
}

std::string Browser::startPageProblem() const
{
    return session_ ? session_->startPageProblem() : std::string();
}

void Browser::retryStartPage()
{
    session_->openStartPage(page::startAddress(settings_.baseAddress));
}

bool Browser::reopenIfGone()
{
    if (abandon_.givenUp())
        session_.reset(); // its commands fail at once, and its processes are ended
    abandon_.reset();
    if (closing_)
        abandonAfter(settings_.abandonSeconds); // a close asked for while a hung driver ended
    if (session_ && session_->isAlive())
        return false;
    if (closing_)
        throw WebDriverError("", "Quenvara is closing");
    // The old session's driver and whatever is left of its browser end first: the profile
    // serves one browser only. The new one is watched from its driver's start, so that a
    // close does not wait for it.
    session_.reset();
    adopt(startBrowser(settings_, page::startAddress(settings_.baseAddress), &abandon_));
    if (!session_->startPageProblem().empty())
        throw WebDriverError("",
                             "WhatsApp Web cannot be reached; check the internet connection. The browser said: "
                                 + session_->startPageProblem());
    return true;
}

void Browser::abandonAfter(double seconds)
{
    abandon_.abandonAfter(
        std::chrono::duration_cast<CommandAbandon::Clock::duration>(std::chrono::duration<double>(seconds)));
}

void Browser::giveUpForClose()
{
    closing_ = true;
    abandonAfter(settings_.abandonSeconds);
}

void Browser::close()
{
    // The browser may be gone already (closed by hand), or its driver hang; the program still
    // ends cleanly, and soon.
    if (!session_)
        return;
    abandonAfter(settings_.abandonSeconds);
    try {
        session_->closeWindow();
    } catch (const std::exception &) {
    }
    session_->endSession();
}

void Browser::adopt(std::unique_ptr<BrowserSession> session)
{
    session_ = std::move(session);
    session_->setAbandon(&abandon_);
}
