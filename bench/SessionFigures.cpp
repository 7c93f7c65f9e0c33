#include "SessionFigures.h"

#include "BenchPages.h"
#include "FakeWebClient.h"
#include "ProcessInfo.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/MessageSender.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

using nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

// The page's wait for one CSS selector to be clickable, as the run waits for a control.
void waitUntilClickable(BrowserSession &session, const std::string &css, double seconds)
{
    const page::Contract &contract = page::builtInContract();
    PageElements(session, contract)
        .waitUntilClickable(page::Control{css, {page::Locator(page::By::CssSelector, css)}}, seconds);
}

const char *const kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// WebDriver commands sent straight to the session, for the polling wait the benchmark compares
// against. A second keep-alive connection to the same driver and session.
class RawCommands {
public:
    explicit RawCommands(std::string sessionUrl)
        : url_(std::move(sessionUrl))
    {
    }

    // The answer's value, or nothing when the driver answered with an error.
    std::optional<json> send(const std::string &method, const std::string &path, const json &body = json::object())
    {
        const auto response = http_.request(method, url_ + path, method == "GET" ? std::string() : body.dump(),
                                            std::chrono::seconds(30));
        const json answer = json::parse(response.body, nullptr, false);
        if (answer.is_discarded() || !answer.is_object())
            throw std::runtime_error(method + " " + path + " answered with no JSON");
        const json value = answer.value("value", json());
        if (response.status != 200 || (value.is_object() && value.contains("error")))
            return std::nullopt;
        return value;
    }

private:
    HttpConnection http_;
    std::string url_;
};

// One look of the common polling wait: find the element, then ask whether it is displayed
// and enabled.
bool clickableNow(RawCommands &raw, const std::string &css)
{
    const auto found = raw.send("POST", "/element", {{"using", "css selector"}, {"value", css}});
    if (!found || !found->contains(kElementKey))
        return false;
    const std::string element = "/element/" + found->at(kElementKey).get<std::string>();
    const auto displayed = raw.send("GET", element + "/displayed");
    if (!displayed || *displayed != true)
        return false;
    const auto enabled = raw.send("GET", element + "/enabled");
    return enabled && *enabled == true;
}

// The common polling wait (as WebDriverWait does it): look, and if the condition does not
// hold, sleep the poll interval and look again until the time-out has passed.
bool pollUntilClickable(RawCommands &raw, const std::string &css, double seconds,
                        std::chrono::milliseconds poll = std::chrono::milliseconds(500))
{
    const auto deadline = Steady::now()
        + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (clickableNow(raw, css))
            return true;
        if (Steady::now() + poll > deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

void progress(const std::string &text)
{
    std::cerr << "bench: " << text << std::endl;
}

// Both sides read the same wall clock: the page as timeOrigin + now(), we as system_clock. Each
// reading of the page's clock happened between our readings just before and after the script,
// so the offset lies in [page - after, page - before] for every sample; the intersection over
// all samples pins it down. When it holds zero, the clocks agree and no correction is made.
void calibrateClock(BrowserSession &session, SessionFigures &figures)
{
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    Samples middles;
    for (int i = 0; i < 40; ++i) {
        const double before = wallMilliseconds();
        const double page = session.runScript("return performance.timeOrigin + performance.now();").get<double>();
        const double after = wallMilliseconds();
        low = std::max(low, page - after);
        high = std::min(high, page - before);
        middles.add(page - (before + after) / 2);
    }
    figures.clockLowMs = low;
    figures.clockHighMs = high;
    if (low <= high)
        figures.clockOffsetMs = low <= 0 && high >= 0 ? 0.0 : (low + high) / 2;
    else
        figures.clockOffsetMs = middles.median();
}

CpuFigures measureCpu(BrowserSession &session, const std::string &profile, double seconds, bool waiting)
{
    const long long driver = session.driverProcessId();
    std::vector<long long> processes = procinfo::browserProcesses(driver, profile);
    const auto browserBefore = procinfo::cpuSecondsOf(processes);
    const auto driverBefore = procinfo::processCpuSeconds(driver);
    const auto clientBefore = procinfo::threadCpuSeconds();
    const auto processBefore = procinfo::ownCpuSeconds();
    const auto start = Steady::now();
    if (waiting) {
        try {
            waitUntilClickable(session, bench::kNever, seconds);
        } catch (const TimeoutError &) {
        }
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    const double elapsed = millisecondsSince(start) / 1000;
    const auto clientAfter = procinfo::threadCpuSeconds();
    const auto processAfter = procinfo::ownCpuSeconds();
    const auto driverAfter = procinfo::processCpuSeconds(driver);
    for (long long pid : procinfo::browserProcesses(driver, profile))
        if (std::find(processes.begin(), processes.end(), pid) == processes.end())
            processes.push_back(pid);
    const auto browserAfter = procinfo::cpuSecondsOf(processes);

    CpuFigures cpu;
    cpu.seconds = elapsed;
    if (clientBefore && clientAfter)
        cpu.client = 100 * (*clientAfter - *clientBefore) / elapsed;
    if (processBefore && processAfter)
        cpu.process = 100 * (*processAfter - *processBefore) / elapsed;
    if (driverBefore && driverAfter)
        cpu.driver = 100 * (*driverAfter - *driverBefore) / elapsed;
    if (!browserAfter.empty()) {
        double used = 0;
        std::vector<std::pair<double, long long>> busiest;
        for (const auto &[pid, after] : browserAfter) {
            const auto before = browserBefore.find(pid);
            const double delta = after - (before == browserBefore.end() ? 0.0 : before->second);
            used += delta;
            busiest.emplace_back(delta, pid);
        }
        cpu.browser = 100 * used / elapsed;
        cpu.browserProcesses = int(browserAfter.size());
        std::sort(busiest.rbegin(), busiest.rend());
        std::ostringstream detail;
        for (size_t i = 0; i < std::min<size_t>(3, busiest.size()); ++i) {
            const std::string line = procinfo::commandLine(busiest[i].second);
            const auto type = line.find("--type=");
            detail << " " << busiest[i].second << " "
                   << (type == std::string::npos ? "browser" : line.substr(type + 7, line.find(' ', type) - type - 7))
                   << " " << fixed(100 * busiest[i].first / elapsed, 2) << "%";
        }
        progress(std::string(waiting ? "waiting" : "idle") + ": busiest browser processes:" + detail.str());
    }
    return cpu;
}

std::vector<std::string> benchNumbers(int count)
{
    std::vector<std::string> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back("62812300" + std::to_string(1000 + i));
    return numbers;
}

// The pause lengths a send run announced, in ms, in order.
std::vector<double> pausesInMs(const std::string &output)
{
    static const std::regex line("^waiting for (\\d+\\.\\d+) sec$");
    std::istringstream lines(output);
    std::vector<double> pauses;
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line))
            throw std::runtime_error("unexpected line from the send run: " + text);
        pauses.push_back(std::stod(match[1]) * 1000);
    }
    return pauses;
}

// Find in the page (the match and its parents, in one script) + click, as MessageSender clicks a
// control.
double timedClick(BrowserSession &session, const page::Control &control)
{
    const auto start = Steady::now();
    session.click(PageElements(session, page::builtInContract()).find(control));
    return millisecondsSince(start);
}

SendFigures sendRun(BrowserSession &session, FakeWebClient &web, const Settings &settings, int numbers,
                    const std::vector<std::string> &files, double pageLoadMs)
{
    web.clear();
    web.setDefaultChat(FakeWebClient::Chat{0, -1, false});
    std::vector<Parcel> parcels;
    for (const std::string &number : benchNumbers(numbers)) {
        parcels.push_back({number, "Benchmark message: hello, world", {}});
        for (const std::string &file : files)
            parcels.back().files.push_back({file, false});
    }
    std::ostringstream output;
    MessageSender run(session, settings, output);
    const auto start = Steady::now();
    const SendReport report = run.run(parcels);
    SendFigures figures;
    figures.wallMs = millisecondsSince(start);
    if (report.stoppedAt)
        throw std::runtime_error("the send run stopped: " + report.failure);
    figures.numbers = numbers;
    figures.sent = report.sent;
    figures.logged = int(web.events("message").size());
    figures.loggedFiles = int(web.events("file").size());
    const std::vector<double> pauses = pausesInMs(output.str());
    for (double pause : pauses)
        figures.pausesMs += pause;
    const double settle = settings.settleSeconds * 1000;
    figures.settleMs = report.sent * settle;
    figures.pageLoadsMs = numbers * pageLoadMs;

    std::vector<FakeWebClient::Clock::time_point> opened;
    for (const auto &request : web.requests())
        if (request.target.rfind("/send?", 0) == 0)
            opened.push_back(request.at);
    const size_t pausesPerNumber = files.size() + 1;
    if (opened.size() != size_t(numbers) || pauses.size() != pausesPerNumber * size_t(numbers))
        throw std::runtime_error("the send run did not open every chat once and pause as often as expected");
    for (size_t i = 0; i + 1 < opened.size(); ++i) {
        double spent = std::chrono::duration<double, std::milli>(opened[i + 1] - opened[i]).count();
        for (size_t k = 0; k < pausesPerNumber; ++k)
            spent -= pauses[i * pausesPerNumber + k];
        figures.overhead.add(spent - settle - pageLoadMs);
    }
    return figures;
}

// A run with the program's settle, on chats whose messages WhatsApp takes `tickAfterMs` after
// the click: from each send click, as the page reported it, to the next chat's address.
Samples tickWaitRun(BrowserSession &session, FakeWebClient &web, Settings settings, int numbers, int tickAfterMs,
                    double settleSeconds)
{
    web.clear();
    FakeWebClient::Chat chat{0, -1, false};
    chat.takenAfterMs = tickAfterMs;
    web.setDefaultChat(chat);
    settings.settleSeconds = settleSeconds;
    std::ostringstream output;
    MessageSender run(session, settings, output);
    const SendReport report = run.run(benchNumbers(numbers), "Benchmark message: hello, world", std::nullopt);
    if (report.stoppedAt)
        throw std::runtime_error("the tick wait run stopped: " + report.failure);
    std::vector<FakeWebClient::Clock::time_point> opened;
    for (const auto &request : web.requests())
        if (request.target.rfind("/send?", 0) == 0)
            opened.push_back(request.at);
    const std::vector<FakeWebClient::Event> clicks = web.events("message");
    if (opened.size() != size_t(numbers) || clicks.size() != size_t(numbers) || web.taken().size() != size_t(numbers))
        throw std::runtime_error("the tick wait run did not open, send and have taken every message once");
    Samples samples;
    for (size_t i = 0; i + 1 < opened.size(); ++i)
        samples.add(std::chrono::duration<double, std::milli>(opened[i + 1] - clicks[i].at).count());
    return samples;
}

} // namespace

SessionFigures measureSession(FakeWebClient &web, const SampleCounts &counts)
{
    SessionFigures figures;
    QTemporaryDir profile;
    const std::string profileFolder = profile.path().toStdString();
    progress("starting the browser");
    BrowserSession session(browserArguments(profileArgumentFor(profileFolder)), web.baseAddress(), installedDriver());
    figures.browserVersion = session.capabilities().value("browserVersion", "");
    const std::string driverVersion
        = session.capabilities().value("chrome", json::object()).value("chromedriverVersion", "");
    figures.driverVersion = driverVersion.substr(0, driverVersion.find(' '));

    session.navigate(web.baseAddress() + "/page/bench");
    calibrateClock(session, figures);

    progress("command round trips");
    for (int i = 0; i < 10; ++i)
        session.runScript("return 1;");
    for (int i = 0; i < counts.roundTrips; ++i) {
        const auto start = Steady::now();
        session.runScript("return 1;");
        figures.scriptRoundTrip.add(millisecondsSince(start));
    }
    for (int i = 0; i < counts.checks; ++i) {
        const auto start = Steady::now();
        waitUntilClickable(session, bench::kClicker, 5.0);
        figures.waitHoldingAtOnce.add(millisecondsSince(start));
    }

    progress("clicks");
    const page::Locator clicker{page::By::CssSelector, bench::kClicker};
    for (int i = 0; i < counts.clicks; ++i) {
        const auto start = Steady::now();
        const Element found = session.findElement(selectorOf(clicker));
        const auto afterFind = Steady::now();
        const Element button = session.parentOf(found);
        const auto afterParent = Steady::now();
        session.click(button);
        const auto end = Steady::now();
        using ms = std::chrono::duration<double, std::milli>;
        figures.find.add(ms(afterFind - start).count());
        figures.parent.add(ms(afterParent - afterFind).count());
        figures.click.add(ms(end - afterParent).count());
        figures.findParentClick.add(ms(end - start).count());
    }
    figures.clicksCounted = session.runScript("return window.clicks;").get<int>();

    RawCommands raw(session.sessionUrl());
    for (int i = 0; i < counts.checks; ++i) {
        const auto start = Steady::now();
        if (!clickableNow(raw, bench::kClicker))
            throw std::runtime_error("the clicker is not clickable for the raw commands");
        figures.pollCheck.add(millisecondsSince(start));
    }

    QTemporaryDir files;
    const std::string attachment = files.filePath(QStringLiteral("bench-attachment.bin")).toStdString();
    {
        std::ofstream file(attachment, std::ios::binary);
        std::mt19937 bytes(7);
        for (int i = 0; i < 20 * 1024; ++i)
            file.put(char(bytes() & 0xFF));
    }
    for (int i = 0; i < counts.sendKeys; ++i) {
        session.runScript("document.getElementById('file').value = '';");
        const auto start = Steady::now();
        session.typeInto(session.findElement(Selector::css("#file")), attachment);
        figures.sendKeys.add(millisecondsSince(start));
    }

    progress("reaction: our wait and a 500 ms polling wait, alternating");
    std::mt19937 random(20261201);
    std::uniform_int_distribution<int> delay(150, 650);
    for (int i = 0; i < 2 * counts.reactions; ++i) {
        const bool ours = i % 2 == 0;
        session.runScript("arm(arguments[0]);", json::array({delay(random)}));
        bool shown = true;
        if (ours)
            waitUntilClickable(session, bench::kTarget, 5.0);
        else
            shown = pollUntilClickable(raw, bench::kTarget, 5.0);
        const double returned = wallMilliseconds();
        const json appeared = session.runScript("return window.appearedAt;");
        if (!shown || !appeared.is_number())
            throw std::runtime_error("a wait returned before the target appeared");
        (ours ? figures.reactionOurs : figures.reactionPoll)
            .add(returned - (appeared.get<double>() - figures.clockOffsetMs));
    }

    progress("time-outs");
    for (auto [seconds, count, samples] :
         {std::tuple{figures.shortTimeout, counts.shortTimeouts, &figures.overshootShort},
          std::tuple{figures.longTimeout, counts.longTimeouts, &figures.overshootLong}}) {
        for (int i = 0; i < count; ++i) {
            const auto start = Steady::now();
            try {
                waitUntilClickable(session, bench::kNever, seconds);
                throw std::runtime_error("a wait for an element that never comes returned");
            } catch (const TimeoutError &) {
            }
            samples->add(millisecondsSince(start) - seconds * 1000);
        }
    }

    progress("CPU: idle, then during a wait");
    figures.idle = measureCpu(session, profileFolder, counts.idleSeconds, false);
    figures.waiting = measureCpu(session, profileFolder, counts.waitSeconds, true);

    progress("send runs");
    Settings settings;
    settings.baseAddress = web.baseAddress();
    settings.chatTimeout = 3.0;
    settings.controlTimeout = 3.0;
    settings.pacing.pauseMinSeconds = 0.05;
    settings.pacing.pauseMaxSeconds = 0.1;
    settings.settleSeconds = 0.05;
    web.setDefaultChat(FakeWebClient::Chat{0, -1, false});
    const std::string encoded = page::percentEncode("Benchmark message: hello, world");
    progress("clicks on the chat page");
    web.clear();
    web.setDefaultChat(FakeWebClient::Chat{0, -1, false});
    session.navigate(page::sendAddress(settings.baseAddress, "628129999999", encoded));
    waitUntilClickable(session, page::kSendControl.value, 5.0);
    for (int i = 0; i < counts.clicks; ++i) {
        session.runScript("document.getElementById('send-button').hidden = false;");
        figures.sendClick.add(timedClick(session, page::builtInContract().sendControl));
    }
    for (int i = 0; i < counts.attachClicks; ++i) {
        session.runScript("document.getElementById('attach-menu').hidden = true;");
        figures.attachClick.add(timedClick(session, page::builtInContract().attachControl));
    }
    session.typeInto(session.findElement(selectorOf(page::kFileInput)), attachment);
    waitUntilClickable(session, page::kAttachmentSendControl.value, 5.0);
    for (int i = 0; i < counts.attachClicks; ++i) {
        session.runScript("document.getElementById('preview').hidden = false;");
        figures.attachmentSendClick.add(timedClick(session, page::builtInContract().attachmentSendControl));
    }

    for (const std::string &number : benchNumbers(counts.numbers)) {
        const auto start = Steady::now();
        session.navigate(page::sendAddress(settings.baseAddress, number, encoded));
        figures.pageLoad.add(millisecondsSince(start));
    }
    figures.plain = sendRun(session, web, settings, counts.numbers, {}, figures.pageLoad.median());
    figures.withFile = sendRun(session, web, settings, counts.numbers, {attachment}, figures.pageLoad.median());
    // Two more files of their own: what each file beyond the first adds.
    std::vector<std::string> three{attachment};
    for (const char *name : {"bench-catalogue.bin", "bench-prices.bin"}) {
        three.push_back(files.filePath(QString::fromLatin1(name)).toStdString());
        QFile::copy(QString::fromStdString(attachment), QString::fromStdString(three.back()));
    }
    figures.withThreeFiles = sendRun(session, web, settings, counts.numbers, three, figures.pageLoad.median());
    progress("the tick wait against the settle");
    figures.clickToNextChat = tickWaitRun(session, web, settings, std::max(5, counts.numbers / 2), figures.tickAfterMs,
                                          figures.tickSettleSeconds);

    session.endSession();
    return figures;
}
