#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

using namespace testsupport;

class TestGroupImport : public QObject {
    Q_OBJECT

    FakeWebClient web;
    std::unique_ptr<OpenWindow> window;

    Ui_Form &ui() { return *window->ui; }

    void openGroup(const QString &header)
    {
        ui().driver->navigate(web.baseAddress() + "/group?header=" + QUrl::toPercentEncoding(header).toStdString());
    }

private slots:
    void initTestCase() { window = std::make_unique<OpenWindow>(OpenWindow::quickSettings(web)); }

    void init()
    {
        ui().clearlist();
        addNumbers(ui(), {QStringLiteral("kept")});
        ui().error_dialog->hide();
    }

    // Members are read as numbers: names and the operator ("You") are no entries, and a number
    // the list has already is not added again.
    void twoImportsAddEachNumberOnce()
    {
        openGroup(QStringLiteral("+62 812-3456-789, +62 813-1111-2222, Budi, You, +62 812-3456-789"));
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QCOMPARE(entriesOf(ui().listView), (QStringList{"kept", "628123456789", "6281311112222"}));
        QVERIFY(!ui().error_dialog->isVisible());
    }

    void noGroupOpenSaysSoAfterOneSecond()
    {
        ui().driver->navigate(web.baseAddress() + "/group");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QVERIFY(timer.elapsed() >= 1000);
        QCOMPARE(entriesOf(ui().listView), QStringList{"kept"});
        const QString shown = dialogText(ui());
        QVERIFY2(shown.startsWith(QStringLiteral("Klik group di Browser sebelum tekan butan ini ")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(" Program tidak mengetahui group mana yang ingin anda load")),
                 qPrintable(shown));
    }

    void largeGroup()
    {
        QString header;
        for (int i = 0; i < 10000; ++i)
            header += QStringLiteral("+62 812-%1, ").arg(100000 + i);
        header += QStringLiteral("You");
        web.addPage("large-group",
                    "<!doctype html><meta charset=utf-8><span class=\"_315-i\">" + header.toStdString() + "</span>");
        ui().driver->navigate(web.baseAddress() + "/page/large-group");
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QCOMPARE(ui().listView->count(), 10001);
        QCOMPARE(ui().listView->item(10000)->text(), QStringLiteral("62812109999"));
    }

    void browserClosedByHandComesBack()
    {
        openGroup(QStringLiteral("+62 811"));
        const qint64 oldDriver = ui().driver->driverProcessId();
        for (qint64 pid : childProcesses(oldDriver))
            ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY(childProcesses(oldDriver).isEmpty());
        // A new browser opens on the start page, where no group is open.
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QVERIFY(ui().driver->driverProcessId() != oldDriver);
        QCOMPARE(entriesOf(ui().listView), QStringList{"kept"});
        QVERIFY2(dialogText(ui()).startsWith(QStringLiteral("Klik group di Browser")), qPrintable(dialogText(ui())));

        ui().error_dialog->hide();
        openGroup(QStringLiteral("+62 811 2345 678"));
        QVERIFY(clickAndWait(ui(), ui().pushButton_4));
        QCOMPARE(entriesOf(ui().listView), (QStringList{"kept", "628112345678"}));
        ui().quit->click();
        QVERIFY(waitUntilGone(window->profile.path()).isEmpty());
    }
};

QTEST_MAIN(TestGroupImport)
#include "test_group_import.moc"
