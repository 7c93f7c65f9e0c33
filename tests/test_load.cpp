#include "FakeWebClient.h"
#include "OpenWindow.h"

#include <QtTest>
#include <QtWidgets>

#include <atomic>
#include <thread>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size();
}

struct Sample {
    int sent;
    long rssKb;
    int fds;
};

} // namespace

// A long run: every number is sent once, in order, and memory and open files stay flat.
class TestLoad : public QObject {
    Q_OBJECT

private slots:
    void fiveHundredNumbers()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("AddressSanitizer holds freed memory back, so the figures would say nothing");
#endif
        FakeWebClient web;
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing.pauseMinSeconds = 0.001;
        settings.pacing.pauseMaxSeconds = 0.002;
        settings.settleSeconds = 0.001;
        OpenWindow window(settings);
        QStringList numbers;
        for (int i = 0; i < 500; ++i)
            numbers << QStringLiteral("62812%1").arg(100000 + i);
        window.ui->listView->addItems(numbers);
        window.ui->textEdit->setPlainText(QStringLiteral("load test"));

        std::vector<Sample> samples;
        std::atomic<bool> running{true};
        std::thread sampler([&] {
            while (running) {
                samples.push_back({int(web.events("message").size()), residentKilobytes(), openDescriptors()});
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        QElapsedTimer timer;
        timer.start();
        {
            CoutCapture quiet;
            QVERIFY(clickAndWait(*window.ui, window.ui->pushButton_2));
        }
        const qint64 elapsed = timer.elapsed();
        running = false;
        sampler.join();
        samples.push_back({int(web.events("message").size()), residentKilobytes(), openDescriptors()});

        QStringList sent;
        for (const auto &event : web.events("message"))
            sent << QString::fromStdString(event.phone);
        QCOMPARE(sent, numbers);
        QVERIFY2(dialogText(*window.ui).startsWith(QStringLiteral("All 500 sent.")),
                 qPrintable(dialogText(*window.ui)));

        // Measured from the tenth number on, once the browser's caches have warmed up.
        const auto warm = std::find_if(samples.begin(), samples.end(), [](const Sample &s) { return s.sent >= 10; });
        QVERIFY(warm != samples.end());
        qInfo("500 numbers in %.1f s (%.0f ms each)", elapsed / 1000.0, elapsed / 500.0);
        qInfo("resident memory: %ld KB at 10 sent, %ld KB at 500 sent; open files: %d, then %d", warm->rssKb,
              samples.back().rssKb, warm->fds, samples.back().fds);
        QVERIFY2(samples.back().fds - warm->fds <= 2, "open files grow during a run");
        QVERIFY2(samples.back().rssKb - warm->rssKb < 20 * 1024, "memory grows during a run");
    }
};

QTEST_MAIN(TestLoad)
#include "test_load.moc"
