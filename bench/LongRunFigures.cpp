#include "LongRunFigures.h"

#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "ProcessInfo.h"

#include "app/ApplicationAttributes.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

namespace {

int openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size();
}

struct Sample {
    int sent;
    long long residentKiB;
    int files;
};

void print(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
}

} // namespace

int runLongRunProcess(int argc, char **argv)
{
    setApplicationAttributes();
    QApplication application(argc, argv);
    const int count = argc > 2 ? std::atoi(argv[2]) : 500;
    try {
        FakeWebClient web;
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing.pauseMinSeconds = 0.001;
        settings.pacing.pauseMaxSeconds = 0.002;
        settings.settleSeconds = 0.001;
        OpenWindow window(settings);
        QStringList numbers;
        for (int i = 0; i < count; ++i)
            numbers << QStringLiteral("62812%1").arg(100000 + i);
        addNumbers(*window.ui, numbers);
        window.ui->textEdit->setPlainText(QStringLiteral("long run"));

        std::vector<Sample> samples;
        std::atomic<bool> running{true};
        std::thread sampler([&] {
            while (running) {
                samples.push_back(
                    {int(web.events("message").size()), procinfo::residentKiB().value_or(-1), openFiles()});
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        QElapsedTimer timer;
        timer.start();
        bool ended = false;
        {
            CoutCapture quiet; // the pause lines
            ended = clickAndWait(*window.ui, window.ui->pushButton_2);
        }
        const qint64 elapsed = timer.elapsed();
        running = false;
        sampler.join();
        if (!ended)
            throw std::runtime_error("the run did not end");
        samples.push_back({int(web.events("message").size()), procinfo::residentKiB().value_or(-1), openFiles()});

        const QStringList sent = phonesOf(web.events("message"));
        const auto tenth = std::find_if(samples.begin(), samples.end(), [](const Sample &s) { return s.sent >= 10; });
        print("numbers", count);
        print("sent_in_order", sent == numbers ? sent.size() : 0);
        print("ms_per_number", double(elapsed) / count);
        print("resident_tenth_kib", double(tenth->residentKiB));
        print("resident_end_kib", double(samples.back().residentKiB));
        print("files_tenth", tenth->files);
        print("files_end", samples.back().files);
        std::fflush(stdout);
    } catch (const std::exception &error) {
        std::cerr << "bench long-run process: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}

LongRunFigures measureLongRun(const QString &benchExecutable)
{
    std::cerr << "bench: a long run of 500 numbers in one window" << std::endl;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(benchExecutable, {QStringLiteral("--long-run"), QStringLiteral("500")}, QIODevice::ReadOnly);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the long-run process failed");
    std::map<std::string, double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values[parts[0].toStdString()] = parts[1].toDouble();
    }
    LongRunFigures figures;
    figures.numbers = int(values.at("numbers"));
    figures.sentInOrder = int(values.at("sent_in_order"));
    figures.msPerNumber = values.at("ms_per_number");
    figures.residentAtTenthKiB = (long long)values.at("resident_tenth_kib");
    figures.residentAtEndKiB = (long long)values.at("resident_end_kib");
    figures.openFilesAtTenth = int(values.at("files_tenth"));
    figures.openFilesAtEnd = int(values.at("files_end"));
    return figures;
}
