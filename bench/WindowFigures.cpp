#include "WindowFigures.h"

#include "BenchPages.h"
#include "FakeWebClient.h"
#include "ProcessInfo.h"
#include "ZipBytes.h"

#include "app/Application.h"
#include "app/ApplicationAttributes.h"
#include "app/recipients/NumbersFile.h"
#include "app/window/DriverDownload.h"
#include "app/window/FileDialog.h"
#include "app/window/Ui_Form.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/GroupImport.h"
#include "automation/system/ProgramOutput.h"
#include "automation/webdriver/HttpConnection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

using nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

void progress(const std::string &text)
{
    std::cerr << "bench: " << text << std::endl;
}

QString numbersFile(const QString &folder, int count)
{
    return QDir(folder).filePath(QStringLiteral("numbers-%1.txt").arg(count));
}

void writeNumbersFile(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QByteArray text;
    text.reserve(count * 14);
    for (int i = 0; i < count; ++i)
        text += "62812" + QByteArray::number(10000000 + i) + '\n';
    file.write(text);
}

// A customer list as operators keep it: a name, a local number, a town; 0812-1000-0000 on.
QString customerNumber(int i)
{
    const QString digits = QString::number(10000000 + i);
    return QStringLiteral("0812-%1-%2").arg(digits.left(4), digits.mid(4));
}

QString tableFile(const QString &folder, const char *suffix)
{
    return QDir(folder).filePath(QStringLiteral("customers-100000.%1").arg(QLatin1String(suffix)));
}

// As Excel saves a CSV under an Indonesian locale: semicolons.
void writeCsvFile(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QByteArray text = "Nama;No HP;Kota\r\n";
    for (int i = 0; i < count; ++i)
        text += "Pelanggan " + QByteArray::number(i) + ';' + customerNumber(i).toLatin1() + ";Bandung\r\n";
    file.write(text);
}

// As Excel writes a workbook: every text in the shared strings, the numbers as text cells.
void writeXlsxFile(const QString &path, int count)
{
    QByteArray strings;
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"s\"><v>2</v></c></row>";
    strings += "<si><t>Nama</t></si><si><t>No HP</t></si><si><t>Bandung</t></si>";
    for (int i = 0; i < count; ++i) {
        const QByteArray row = QByteArray::number(i + 2);
        const QByteArray name = QByteArray::number(3 + 2 * i);
        const QByteArray number = QByteArray::number(4 + 2 * i);
        strings += "<si><t>Pelanggan " + QByteArray::number(i) + "</t></si><si><t>" + customerNumber(i).toLatin1()
            + "</t></si>";
        rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"s\"><v>" + name + "</v></c><c r=\"B" + row
            + "\" t=\"s\"><v>" + number + "</v></c><c r=\"C" + row + "\" t=\"s\"><v>2</v></c></row>";
    }
    const QByteArray zip = zipOf(
        {{QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
         {QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/sharedStrings.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              + strings + "</sst>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
              + rows + "</sheetData></worksheet>"}});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(zip) != zip.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// chromedriver, a session with the program's browser arguments and the start page: what the
// program cannot do faster than, measured with nothing of the program in between.
double bareStartMs(const std::string &startAddress)
{
    QTemporaryDir profile;
    const std::string folder = profile.path().toStdString();
    const json capabilities = {{"capabilities",
                                {{"alwaysMatch",
                                  {{"goog:chromeOptions", {{"args", browserArguments(profileArgumentFor(folder))}}},
                                   {"timeouts", {{"implicit", 0}, {"script", 5000}}}}}}}};
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    if (program.isEmpty())
        throw std::runtime_error("chromedriver is not on PATH");

    const auto start = Steady::now();
    QProcess driver;
    driver.setStandardErrorFile(QProcess::nullDevice());
    driver.start(program, {QStringLiteral("--port=0")}, QIODevice::ReadOnly);
    static const QRegularExpression portLine(QStringLiteral("started successfully on port (\\d+)"));
    std::string url;
    QElapsedTimer limit;
    limit.start();
    while (url.empty() && limit.elapsed() < 20000) {
        if (!driver.canReadLine() && !driver.waitForReadyRead(1000))
            continue;
        while (url.empty() && driver.canReadLine()) {
            const auto match = portLine.match(QString::fromLocal8Bit(driver.readLine()));
            if (match.hasMatch())
                url = "http://127.0.0.1:" + match.captured(1).toStdString();
        }
    }
    if (url.empty())
        throw std::runtime_error("chromedriver printed no port");
    HttpConnection http;
    const auto created = json::parse(
        http.request("POST", url + "/session", capabilities.dump(), std::chrono::seconds(90)).body);
    const std::string session = url + "/session/" + created.at("value").at("sessionId").get<std::string>();
    const auto loaded = http.request("POST", session + "/url", json{{"url", startAddress}}.dump(),
                                     std::chrono::seconds(60));
    const double elapsed = millisecondsSince(start);
    if (loaded.status != 200)
        throw std::runtime_error("the bare start could not load the start page: " + loaded.body);

    const long long driverPid = driver.processId();
    http.request("DELETE", session, "", std::chrono::seconds(15));
    driver.terminate();
    if (!driver.waitForFinished(5000)) {
        driver.kill();
        driver.waitForFinished(3000);
    }
    QElapsedTimer gone;
    gone.start();
    while (!procinfo::browserProcesses(driverPid, folder).empty() && gone.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return elapsed;
}

// What the program meets on a machine where its driver was downloaded before: a browser on PATH
// (Debian's chromium, whose script keeps its own PATH) and no driver but the one in its cache.
// The window process gets it through its environment.
struct CachedDriverMachine {
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    CachedDriverMachine()
    {
        const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
        const std::string version = ChromeVersion::parse(programOutput(driver.toStdString(), {"--version"})).text();
        const QString cached = folder.filePath(QStringLiteral("cache/linux64/%1").arg(QString::fromStdString(version)));
        QFile browser(folder.filePath(QStringLiteral("bin/chromium")));
        if (version.empty() || !QDir().mkpath(cached) || !QDir().mkpath(folder.filePath(QStringLiteral("bin")))
            || !QFile::copy(driver, cached + QStringLiteral("/chromedriver")) || !browser.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot set up the cached driver");
        browser.write("#!/bin/sh\nPATH=/usr/bin:/bin exec /usr/bin/chromium \"$@\"\n");
        browser.close();
        browser.setPermissions(browser.permissions() | QFile::ExeOwner);
        environment.insert(QStringLiteral("PATH"), folder.filePath(QStringLiteral("bin")));
        environment.insert(QStringLiteral("QUENVARA_BENCH_DRIVER_CACHE"), folder.filePath(QStringLiteral("cache")));
    }
};

std::map<std::string, double> runWindowProcessOnce(const QString &executable, const QStringList &arguments,
                                                   const QProcessEnvironment &environment, double &spawnedAt)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    spawnedAt = wallMilliseconds();
    child.start(executable, arguments, QIODevice::ReadOnly);
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(3000);
        throw std::runtime_error("the window process did not finish");
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the window process failed (status " + std::to_string(child.exitCode()) + ")");
    std::map<std::string, double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values[parts[0].toStdString()] = parts[1].toDouble();
    }
    return values;
}

// Notes the first paint of a widget, or of any widget of a window.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *target, bool wholeWindow)
        : target_(target)
        , wholeWindow_(wholeWindow)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // The wall-clock time of the first paint, or a negative value when none came in time.
    double wait(int milliseconds)
    {
        QTimer heartbeat;
        heartbeat.start(10);
        QElapsedTimer timer;
        timer.start();
        while (paintedAt_ < 0 && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return paintedAt_;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedAt_ < 0) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget && (widget == target_ || (wholeWindow_ && widget->window() == target_)))
                paintedAt_ = wallMilliseconds();
        }
        return false;
    }

private:
    QWidget *target_;
    bool wholeWindow_;
    double paintedAt_ = -1;
};

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void print(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
}

// Presses a button of the window and returns the time until the list has been painted again.
double pressAndPaint(QPushButton *button, QListWidget *list)
{
    PaintWatch paint(list->viewport(), false);
    const double start = wallMilliseconds();
    button->click();
    const double painted = paint.wait(120000);
    if (painted < 0)
        throw std::runtime_error("the list was not painted after " + button->text().toStdString());
    return painted - start;
}

// The window's resident memory idle, then with the 100,000 entries of one list kind loaded.
void measureListMemory(Ui_Form &ui, const QString &folder, const QString &kind)
{
    settle(500);
    print("resident_idle_kib", double(procinfo::residentKiB().value_or(-1)));
    FileDialog::setNextAnswer(kind == QLatin1String("txt") ? numbersFile(folder, 100000)
                                                           : tableFile(folder, kind.toLatin1().constData()));
    pressAndPaint(ui.pushButton, ui.listView);
    if (ui.listView->count() != 100000)
        throw std::runtime_error("Load Number did not load 100,000 entries of the " + kind.toStdString());
    settle(500);
    print("resident_loaded_kib", double(procinfo::residentKiB().value_or(-1)));
}

void measureScale(Ui_Form &ui, const std::string &base, const QString &folder)
{
    settle(500);
    print("resident_idle_kib", double(procinfo::residentKiB().value_or(-1)));

    const QString hundredThousand = numbersFile(folder, 100000);
    Samples read;
    for (int i = 0; i < 3; ++i) {
        const auto start = Steady::now();
        if (readNumbersFile(hundredThousand).size() != 100000)
            throw std::runtime_error("the 100,000 numbers file did not read back");
        read.add(millisecondsSince(start));
    }
    print("read100k_ms", read.median());

    FileDialog::setNextAnswer(hundredThousand);
    print("load100k_ms", pressAndPaint(ui.pushButton, ui.listView));
    if (ui.listView->count() != 100000)
        throw std::runtime_error("Load Number did not load 100,000 numbers");
    settle(500);
    print("resident100k_kib", double(procinfo::residentKiB().value_or(-1)));

    // Spreadsheets of 100,000 customers with local numbers: each number is read as Indonesia's.
    for (const char *kind : {"csv", "xlsx"}) {
        FileDialog::setNextAnswer(tableFile(folder, kind));
        print((std::string("load100k_") + kind + "_ms").c_str(), pressAndPaint(ui.pushButton, ui.listView));
        if (ui.listView->count() != 100000)
            throw std::runtime_error(std::string("Load Number did not load the 100,000 customers' ") + kind);
    }
    settle(500);
    print("resident100k_table_kib", double(procinfo::residentKiB().value_or(-1)));

    FileDialog::setNextAnswer(numbersFile(folder, 1000000));
    print("load1m_ms", pressAndPaint(ui.pushButton, ui.listView));
    if (ui.listView->count() != 1000000)
        throw std::runtime_error("Load Number did not load 1,000,000 numbers");
    settle(500);
    print("resident1m_kib", double(procinfo::residentKiB().value_or(-1)));
    print("clear1m_ms", pressAndPaint(ui.pushButton_5, ui.listView));

    const std::string header = bench::groupHeader(kGroupMembers);
    Samples parse;
    for (int i = 0; i < 5; ++i) {
        const auto start = Steady::now();
        if (parseGroupHeader(header).size() != size_t(kGroupMembers))
            throw std::runtime_error("the group header did not parse into its members");
        parse.add(millisecondsSince(start));
    }
    print("group_parse_ms", parse.median());
    ui.driver->navigate(base + "/page/group");
    settle(200);
    print("group_load_ms", pressAndPaint(ui.pushButton_4, ui.listView));
    print("group_entries", ui.listView->count());
}

} // namespace

int runWindowProcess(int argc, char **argv)
{
    const double mainAt = wallMilliseconds();
    // An Indonesian operator's: the customers' local numbers are read as Indonesia's.
    qunsetenv("LC_ALL");
    qputenv("LANG", "id_ID.UTF-8");
    setApplicationAttributes();
    QApplication application(argc, argv);
    const double applicationAt = wallMilliseconds();
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " --window <base address> [<numbers folder>]\n";
        return 2;
    }
    const std::string base = argv[2];
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString kind = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    try {
        // As runQuenvara builds it, with the browser aimed at the fake web client.
        QTemporaryDir profile;
        QTemporaryDir runs;
        Settings settings;
        settings.baseAddress = base;
        settings.profileFolder = profile.path().toStdString();
        settings.runsFolder = runs.path().toStdString();
        settings.driverCacheFolder = qEnvironmentVariable("QUENVARA_BENCH_DRIVER_CACHE").toStdString();
        settings.driverIndexAddress = "https://127.0.0.1:1/"; // never Google's hosts
        QWidget Form;
        Ui_Form ui(settings);
        ensureDriver(settings);
        prepareWindow(Form, ui);
        const double sessionAt = wallMilliseconds();
        PaintWatch paint(&Form, true);
        Form.show();
        const double shownAt = paint.wait(30000);
        if (shownAt < 0)
            throw std::runtime_error("the window was not painted");
        print("main", mainAt);
        print("application", applicationAt);
        print("session", sessionAt);
        print("shown", shownAt);
        if (!kind.isEmpty())
            measureListMemory(ui, folder, kind);
        else if (!folder.isEmpty())
            measureScale(ui, base, folder);
        std::fflush(stdout);
    } catch (const std::exception &error) {
        std::cerr << "bench window process: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}

WindowFigures measureWindow(FakeWebClient &web, int pairs, const QString &benchExecutable)
{
    WindowFigures figures;
    QTemporaryDir folder;
    writeNumbersFile(numbersFile(folder.path(), 100000), 100000);
    writeNumbersFile(numbersFile(folder.path(), 1000000), 1000000);
    writeCsvFile(tableFile(folder.path(), "csv"), 100000);
    writeXlsxFile(tableFile(folder.path(), "xlsx"), 100000);
    web.addPage("group", bench::groupPage(kGroupMembers));
    const std::string base = web.baseAddress();
    const CachedDriverMachine machine;
    {
        // The browser's version is asked once per browser update, and recorded: not in the figures.
        Settings settings;
        settings.driverCacheFolder
            = machine.environment.value(QStringLiteral("QUENVARA_BENCH_DRIVER_CACHE")).toStdString();
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", machine.environment.value(QStringLiteral("PATH")).toLocal8Bit());
        const DriverChoice choice = chooseDriver(settings);
        qputenv("PATH", path);
        if (choice.driver.find(settings.driverCacheFolder) != 0)
            throw std::runtime_error("the window process would not use the cached driver");
    }

    for (int i = 0; i < pairs; ++i) {
        const bool last = i == pairs - 1;
        double programMs = 0;
        double bareMs = 0;
        const auto program = [&] {
            progress(last ? "program start-up, then the list at scale" : "program start-up");
            QStringList arguments{QStringLiteral("--window"), QString::fromStdString(base)};
            if (last)
                arguments << folder.path();
            double spawnedAt = 0;
            const auto values = runWindowProcessOnce(benchExecutable, arguments, machine.environment, spawnedAt);
            programMs = values.at("shown") - spawnedAt;
            figures.program.add(programMs);
            figures.untilMain.add(values.at("main") - spawnedAt);
            figures.untilApplication.add(values.at("application") - spawnedAt);
            figures.untilSession.add(values.at("session") - spawnedAt);
            figures.showToPaint.add(values.at("shown") - values.at("session"));
            if (!last)
                return;
            figures.residentIdleKiB = (long long)values.at("resident_idle_kib");
            figures.resident100kKiB = (long long)values.at("resident100k_kib");
            figures.resident1MKiB = (long long)values.at("resident1m_kib");
            figures.read100kMs = values.at("read100k_ms");
            figures.load100kMs = values.at("load100k_ms");
            figures.load1MMs = values.at("load1m_ms");
            figures.load100kCsvMs = values.at("load100k_csv_ms");
            figures.load100kXlsxMs = values.at("load100k_xlsx_ms");
            figures.resident100kTableKiB = (long long)values.at("resident100k_table_kib");
            figures.clear1MMs = values.at("clear1m_ms");
            figures.groupParseMs = values.at("group_parse_ms");
            figures.groupLoadMs = values.at("group_load_ms");
            figures.groupEntries = int(values.at("group_entries"));
        };
        const auto bare = [&] {
            progress("bare browser start");
            bareMs = bareStartMs(base);
            figures.bare.add(bareMs);
        };
        // Alternate which goes first, so that neither always follows the other's clean-up.
        if (i % 2) {
            program();
            bare();
        } else {
            bare();
            program();
        }
        figures.pairRatio.add(programMs / bareMs);
        progress("start-up pair " + std::to_string(i + 1) + ": bare " + std::to_string(int(bareMs)) + " ms, program "
                 + std::to_string(int(programMs)) + " ms");
    }
    measureListMemory(web, benchExecutable, figures);
    return figures;
}

void measureListMemory(FakeWebClient &web, const QString &benchExecutable, WindowFigures &figures)
{
    QTemporaryDir folder;
    writeNumbersFile(numbersFile(folder.path(), 100000), 100000);
    writeCsvFile(tableFile(folder.path(), "csv"), 100000);
    writeXlsxFile(tableFile(folder.path(), "xlsx"), 100000);
    const CachedDriverMachine machine;
    // Each kind of list in a window of its own: memory one load freed and kept is no other's.
    for (WindowFigures::ListMemory &memory : figures.listMemory) {
        progress(std::string("memory with 100,000 entries of a ") + memory.kind + " list");
        double spawnedAt = 0;
        const auto values = runWindowProcessOnce(benchExecutable,
                                                 {QStringLiteral("--window"), QString::fromStdString(web.baseAddress()),
                                                  folder.path(), QString::fromLatin1(memory.kind)},
                                                 machine.environment, spawnedAt);
        memory.idleKiB = (long long)values.at("resident_idle_kib");
        memory.loadedKiB = (long long)values.at("resident_loaded_kib");
    }
}
