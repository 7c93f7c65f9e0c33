// Quenvara's benchmark: the real client against Chromium and the local fake web client.
// Prints one table of figures; --markdown FILE also writes it there, --quick takes fewer samples.

#include "Figures.h"
#include "HistoryFigures.h"
#include "LongRunFigures.h"
#include "ProcessInfo.h"
#include "SessionFigures.h"
#include "WindowFigures.h"

#include "BenchPages.h"
#include "FakeWebClient.h"

#include <QApplication>
#include <QDateTime>
#include <QSysInfo>

#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

std::string ms(double value)
{
    return fixed(value, 1) + " ms";
}

std::string machineLines(const SessionFigures &session, const std::string &loadAtStart)
{
    std::string text;
    text += "Date: " + QDateTime::currentDateTime().toString(Qt::ISODate).toStdString() + "\n\n";
    text += "Machine: " + procinfo::cpuModel() + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores; "
        + QSysInfo::prettyProductName().toStdString() + "; Chromium " + session.browserVersion + ", chromedriver "
        + session.driverVersion + ", Qt " + qVersion() + "; load average (1, 5, 15 min) at the start " + loadAtStart
        + ", at the end " + procinfo::loadAverage() + "\n";
    return text;
}

void addCommandRows(Table &table, const SessionFigures &s)
{
    table.section("Commands: the floor of everything else");
    table.addSamples("Command round trip (execute script)", s.scriptRoundTrip, "ms");
    table.addSamples("Wait whose condition holds at once (execute async)", s.waitHoldingAtOnce, "ms");
    table.addSamples("Find element", s.find, "ms");
    table.addSamples("Parent of an element (XPath ..)", s.parent, "ms");
    table.addSamples("Element click", s.click, "ms");
    table.addSamples("Find + parent + click, as every send click does", s.findParentClick, "ms");
    table.addSamples("Find + send keys of a path to a file input", s.sendKeys, "ms");
    table.addSamples("Find + displayed + enabled (one look of a polling wait)", s.pollCheck, "ms");
}

void addReactionRows(Table &table, const SessionFigures &s)
{
    table.section("Reaction: element made clickable → wait returns");
    const double ours = s.reactionOurs.median();
    const double poll = s.reactionPoll.median();
    const bool met = ours <= 20 && poll / ours >= 10;
    table.add(
        {"Our wait (in-page MutationObserver)", std::to_string(s.reactionOurs.size()), fixed(ours),
         "p95 " + fixed(s.reactionOurs.percentile(95)), "ms", "500 ms poll, median / p95",
         fixed(poll / ours, 1) + "x / " + fixed(s.reactionPoll.percentile(95) / s.reactionOurs.percentile(95), 1) + "x",
         "≤ 20 ms, ≥ 10x", yesNo(met)});
    table.addSamples("500 ms polling wait (find + displayed + enabled)", s.reactionPoll, "ms");
}

void addTimeoutRows(Table &table, const SessionFigures &s)
{
    table.section("Time-out accuracy: overshoot past the time-out");
    for (const auto &[seconds, samples] :
         {std::pair{s.shortTimeout, &s.overshootShort}, std::pair{s.longTimeout, &s.overshootLong}}) {
        const bool met = samples->median() <= 20;
        table.add({fixed(seconds, 2) + " s wait for an element that never comes", std::to_string(samples->size()),
                   fixed(samples->median()), "p95 " + fixed(samples->percentile(95)), "ms", "command round trip",
                   fixed(samples->median() / s.scriptRoundTrip.median(), 1) + "x", "≤ 20 ms", yesNo(met)});
    }
}

void addCpuRows(Table &table, const SessionFigures &s)
{
    table.section("CPU while waiting " + fixed(s.waiting.seconds, 0) + " s, % of one core");
    const auto value = [](double percent) { return percent < 0 ? std::string("–") : fixed(percent, 2); };
    const std::string idle = "idle " + fixed(s.idle.seconds, 0) + " s: ";
    table.add({"Our client (the thread that waits)", "1", value(s.waiting.client), "", "%",
               idle + value(s.idle.client) + " %", "", "≤ 5 %", yesNo(s.waiting.client >= 0 && s.waiting.client <= 5)});
    table.add({"The whole benchmark process (the fake web client's threads too)", "1", value(s.waiting.process), "",
               "%", idle + value(s.idle.process) + " %", "", "", ""});
    table.add({"chromedriver", "1", value(s.waiting.driver), "", "%", idle + value(s.idle.driver) + " %", "", "", ""});
    table.add({"Browser (" + std::to_string(s.waiting.browserProcesses) + " processes)", "1", value(s.waiting.browser),
               "", "%", idle + value(s.idle.browser) + " %", "", "", ""});
    const double all = s.waiting.client + s.waiting.driver + s.waiting.browser;
    const double allIdle = s.idle.client + s.idle.driver + s.idle.browser;
    table.add({"All of them, what the wait adds to idle", "1", value(all - allIdle), "", "%",
               "all while waiting: " + value(all) + " %", "", "≤ 5 %", yesNo(all - allIdle <= 5)});
}

void addSendRows(Table &table, const SessionFigures &s)
{
    const double script = s.scriptRoundTrip.median();
    const double wait = s.waitHoldingAtOnce.median();
    // Per number: the leave-page script, the wait for the chat, the pause's wait and the send
    // click. With a file also: the waits for the attach control, the attachment send control,
    // the second pause, the preview's control going and the send control again; the attach
    // click, find + send keys of the path and the attachment send click.
    const double plainFloor = script + 2 * wait + s.sendClick.median();
    const double fileFloor = script + 7 * wait + s.attachClick.median() + s.sendKeys.median()
        + s.attachmentSendClick.median() + s.sendClick.median();
    table.section("Send run of " + std::to_string(s.plain.numbers)
                  + " numbers: per-number overhead = time per number − pauses − settle − page load");
    table.addSamples("Page load of a chat (navigate)", s.pageLoad, "ms");
    table.addSamples("Send click on the chat (find in the page + click; the page logs the send)", s.sendClick, "ms");
    table.addSamples("Attach click on the chat (find in the page + click)", s.attachClick, "ms");
    table.addSamples("Attachment send click (find in the page + click; the page uploads the file)",
                     s.attachmentSendClick, "ms");
    for (const auto &[name, run, floor] : {std::tuple{"Without attachment", &s.plain, plainFloor},
                                           std::tuple{"With attachment", &s.withFile, fileFloor}}) {
        const double overhead = run->overhead.median();
        std::string label = std::string(name) + " (" + std::to_string(run->sent) + " sent, "
            + std::to_string(run->logged) + " logged";
        if (run == &s.withFile)
            label += ", " + std::to_string(run->loggedFiles) + " files";
        label += "; whole run " + fixed(run->wallMs / 1000, 2) + " s, mean " + fixed(run->meanOverheadMs()) + " ms)";
        table.add({label, std::to_string(run->overhead.size()), fixed(overhead),
                   "p95 " + fixed(run->overhead.percentile(95)), "ms per number",
                   "floor of its commands: " + ms(floor)
                       + " (find + parent + click alone: " + ms(s.findParentClick.median()) + ")",
                   fixed(overhead / floor, 2) + "x", "≤ 1.5x", yesNo(overhead / floor <= 1.5)});
    }
    // Each file beyond the first: the same commands again (attach, the menu's item, the path, the
    // preview's send, its bubble's wait), so it should cost about what the first file added.
    const double perFile = (s.withThreeFiles.overhead.median() - s.withFile.overhead.median()) / 2;
    const double firstFile = s.withFile.overhead.median() - s.plain.overhead.median();
    const double perFileFloor = 5 * wait + s.attachClick.median() + s.sendKeys.median()
        + s.attachmentSendClick.median();
    table.add({"Per file beyond the first (three files against one; " + std::to_string(s.withThreeFiles.loggedFiles)
                   + " files logged)",
               std::to_string(s.withThreeFiles.overhead.size()), fixed(perFile), "", "ms per file",
               "the first file's: " + ms(firstFile) + "; floor of its commands: " + ms(perFileFloor),
               fixed(perFile / perFileFloor, 2) + "x", "≤ 1.5x", yesNo(perFile / perFileFloor <= 1.5)});
    // WhatsApp's tick within the settle: the wait for it should cost next to nothing beyond it.
    const double settle = s.tickSettleSeconds * 1000;
    const double afterClick = s.clickToNextChat.median();
    const double beyond = afterClick - settle;
    table.add({"Send click → next chat, WhatsApp's tick " + std::to_string(s.tickAfterMs) + " ms after the click",
               std::to_string(s.clickToNextChat.size()), fixed(afterClick),
               "p95 " + fixed(s.clickToNextChat.percentile(95)), "ms per number", "the settle: " + ms(settle),
               (beyond < 0 ? "−" + ms(-beyond) : "+" + ms(beyond)), "≤ settle + 100 ms",
               yesNo(afterClick <= settle + 100)});
}

void addListMemoryRows(Table &table, const WindowFigures &w);

void addWindowRows(Table &table, const WindowFigures &w)
{
    table.section("Start-up: process start → window shown");
    // Each program start is set against the bare start beside it: the browser's own start moves
    // by a tenth either way from one start to the next, and the machine's load drifts.
    const double program = w.program.median();
    const double bare = w.bare.median();
    const double ratio = w.pairRatio.median();
    table.add({"Program start-up", std::to_string(w.program.size()), fixed(program, 0),
               fixed(w.program.min(), 0) + "–" + fixed(w.program.max(), 0), "ms",
               "the bare chromedriver + Chromium + start page beside each: " + fixed(bare, 0)
                   + " ms; median of the pairs' ratios (" + fixed(w.pairRatio.min(), 2) + "–"
                   + fixed(w.pairRatio.max(), 2) + "x; the medians' ratio " + fixed(program / bare, 2) + "x)",
               fixed(ratio, 3) + "x", "≤ 1.10x", yesNo(ratio <= 1.10)});
    table.add({"Bare browser start", std::to_string(w.bare.size()), fixed(bare, 0),
               fixed(w.bare.min(), 0) + "–" + fixed(w.bare.max(), 0), "ms", "", "", "", ""});
    table.add({"… of which: until main()", std::to_string(w.untilMain.size()), fixed(w.untilMain.median(), 0),
               fixed(w.untilMain.min(), 0) + "–" + fixed(w.untilMain.max(), 0), "ms", "", "", "", ""});
    table.add({"… until QApplication built", std::to_string(w.untilApplication.size()),
               fixed(w.untilApplication.median(), 0),
               fixed(w.untilApplication.min(), 0) + "–" + fixed(w.untilApplication.max(), 0), "ms", "", "", "", ""});
    table.add({"… until the browser is on the start page", std::to_string(w.untilSession.size()),
               fixed(w.untilSession.median(), 0), fixed(w.untilSession.min(), 0) + "–" + fixed(w.untilSession.max(), 0),
               "ms", "", "", "", ""});
    table.add({"… then from show() until painted", std::to_string(w.showToPaint.size()),
               fixed(w.showToPaint.median(), 0), fixed(w.showToPaint.min(), 0) + "–" + fixed(w.showToPaint.max(), 0),
               "ms", "", "", "", ""});

    table.section("Scale");
    table.add({"Read 100,000 numbers (readNumbersFile alone)", "3", fixed(w.read100kMs), "", "ms", "", "", "", ""});
    table.add({"Load Number: 100,000 numbers, until the list is painted", "1", fixed(w.load100kMs), "", "ms", "", "",
               "≤ 1 s", yesNo(w.load100kMs <= 1000)});
    table.add({"Load Number: a CSV of 100,000 names and local numbers, until painted", "1", fixed(w.load100kCsvMs), "",
               "ms", "", "", "≤ 1 s", yesNo(w.load100kCsvMs <= 1000)});
    table.add({"Load Number: the same as an .xlsx workbook, until painted", "1", fixed(w.load100kXlsxMs), "", "ms", "",
               "", "≤ 1 s", yesNo(w.load100kXlsxMs <= 1000)});
    table.add({"Load Number: 1,000,000 numbers, until the list is painted", "1", fixed(w.load1MMs), "", "ms", "100,000",
               fixed(w.load1MMs / w.load100kMs, 1) + "x", "", ""});
    table.add({"Clear of 1,000,000 entries, until painted", "1", fixed(w.clear1MMs), "", "ms", "", "", "", ""});
    table.add({"Group header of 10,000 members: parse alone", "5", fixed(w.groupParseMs, 2), "", "ms", "", "", "", ""});
    table.add({"Load GroupNumber of 10,000 members (" + std::to_string(w.groupEntries) + " added), until painted", "1",
               fixed(w.groupLoadMs), "", "ms", "", "", "", ""});
    const auto mib = [](long long kib) { return fixed(double(kib) / 1024, 1); };
    table.add({"Resident memory of the program, idle", "1", mib(w.residentIdleKiB), "", "MiB", "", "", "", ""});
    table.add({"… with 100,000 entries", "1", mib(w.resident100kKiB), "", "MiB", "idle",
               "+" + mib(w.resident100kKiB - w.residentIdleKiB) + " MiB", "", ""});
    table.add({"… with 100,000 customers of a workbook (names and fields)", "1", mib(w.resident100kTableKiB), "", "MiB",
               "idle", "+" + mib(w.resident100kTableKiB - w.residentIdleKiB) + " MiB", "", ""});
    table.add({"… with 1,000,000 entries", "1", mib(w.resident1MKiB), "", "MiB", "idle",
               "+" + mib(w.resident1MKiB - w.residentIdleKiB) + " MiB", "", ""});
    addListMemoryRows(table, w);
}

void addListMemoryRows(Table &table, const WindowFigures &w)
{
    const auto mib = [](long long kib) { return fixed(double(kib) / 1024, 1); };
    for (const WindowFigures::ListMemory &memory : w.listMemory) {
        const long long above = memory.loadedKiB - memory.idleKiB;
        const char *what = std::strcmp(memory.kind, "txt") == 0 ? "a text file of numbers"
            : std::strcmp(memory.kind, "csv") == 0              ? "a CSV file of customers (names and fields)"
                                                                : "a workbook of customers (names and fields)";
        table.add({std::string("A window of its own with 100,000 entries of ") + what + ", above its idle", "1",
                   mib(above), "", "MiB", "idle: " + mib(memory.idleKiB) + " MiB", "", "≤ 60 MiB",
                   above >= 0 && above <= 60 * 1024 ? "yes" : "no"});
    }
}

void addHistoryRows(Table &table, const HistoryFigures &h)
{
    table.section("Send history of " + std::to_string(h.messages) + " messages, each a customer's own bill");
    table.add({"Read at start (once)", "1", fixed(h.openMs), "", "ms", "", "", "", ""});
    table.add({"Send Message's check of " + std::to_string(h.messages)
                   + " customers against it (each one's message filled in and looked up)",
               "1", fixed(h.checkMs), "", "ms", "", "", "≤ 200 ms", yesNo(h.checkMs >= 0 && h.checkMs <= 200)});
    table.add({"The same list loaded again: all " + std::to_string(h.messages)
                   + " marked \"got this message before\", until painted",
               "1", fixed(h.markMs), "", "ms", "", "", "", ""});
    table.add({"One message recorded, on disk", "20", fixed(h.recordMs, 2), "", "ms", "", "", "", ""});
}

void addLongRunRows(Table &table, const LongRunFigures &l)
{
    table.section("Long run: " + std::to_string(l.numbers) + " numbers in one window");
    table.add({"Sent, once each, in the list's order", "1", std::to_string(l.sentInOrder), "", "numbers", "", "",
               std::to_string(l.numbers), yesNo(l.sentInOrder == l.numbers)});
    table.add({"Per number, with pauses of 1–2 ms and a settle of 1 ms", std::to_string(l.numbers),
               fixed(l.msPerNumber), "", "ms", "", "", "", ""});
    const double grown = double(l.residentAtEndKiB - l.residentAtTenthKiB) / 1024;
    table.add({"Resident memory: growth from the 10th number to the last", "1", fixed(grown), "", "MiB",
               "at the 10th: " + fixed(double(l.residentAtTenthKiB) / 1024) + " MiB", "", "< 20 MiB",
               yesNo(grown < 20)});
    const int files = l.openFilesAtEnd - l.openFilesAtTenth;
    table.add({"Open files: growth from the 10th number to the last", "1", std::to_string(files), "", "files",
               "at the 10th: " + std::to_string(l.openFilesAtTenth), "", "≤ 2", yesNo(files <= 2)});
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0)
        return runWindowProcess(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--long-run") == 0)
        return runLongRunProcess(argc, argv);

    // A QApplication: the history's figures show marks in a list widget.
    QApplication application(argc, argv);
    std::string markdownPath;
    SampleCounts counts;
    int startPairs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--markdown") == 0 && i + 1 < argc) {
            markdownPath = argv[++i];
        } else if (std::strcmp(argv[i], "--memory") == 0) {
            // The list's memory alone, for work on it.
            FakeWebClient web;
            WindowFigures window;
            measureListMemory(web, QCoreApplication::applicationFilePath(), window);
            Table table;
            addListMemoryRows(table, window);
            std::cout << table.markdown() << std::flush;
            return 0;
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            counts = {40, 10, 10, 5, 5, 10, 5, 3, 2, 4, 5};
            startPairs = 2;
        } else {
            std::cerr << "usage: " << argv[0] << " [--quick] [--markdown FILE] | --memory\n";
            return 2;
        }
    }

    try {
        const auto start = std::chrono::steady_clock::now();
        const std::string loadAtStart = procinfo::loadAverage();
        FakeWebClient web;
        web.addPage("bench", bench::kBenchPage);
        const SessionFigures session = measureSession(web, counts);
        const WindowFigures window = measureWindow(web, startPairs, QCoreApplication::applicationFilePath());

        Table table;
        addCommandRows(table, session);
        addReactionRows(table, session);
        addTimeoutRows(table, session);
        addCpuRows(table, session);
        addSendRows(table, session);
        addWindowRows(table, window);
        addHistoryRows(table, measureHistory());
        addLongRunRows(table, measureLongRun(QCoreApplication::applicationFilePath()));

        std::string text = "# Quenvara benchmark\n\n" + machineLines(session, loadAtStart) + "\n" + table.markdown();
        text += "\nReaction is measured on the wall clock both sides read: the page notes "
                "performance.timeOrigin + performance.now() as it shows the element, we read system_clock as the "
                "wait returns. Calibration put the page's clock at "
            + fixed(session.clockLowMs, 2) + " to " + fixed(session.clockHighMs, 2)
            + " ms from ours; correction applied: " + fixed(session.clockOffsetMs, 2)
            + " ms. Clicks counted by the page: " + std::to_string(session.clicksCounted) + " of "
            + std::to_string(session.click.size()) + ". Whole benchmark: " + fixed(millisecondsSince(start) / 1000, 0)
            + " s.\n";
        std::cout << text << std::flush;
        if (!markdownPath.empty()) {
            std::ofstream file(markdownPath);
            file << text;
            if (!file)
                std::cerr << "bench: cannot write " << markdownPath << "\n";
        }
    } catch (const std::exception &error) {
        std::cerr << "bench: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
