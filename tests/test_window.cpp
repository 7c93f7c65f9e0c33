#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "app/window/Ui_Form.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

using namespace testsupport;

namespace {

// Records when Quenvara's main window is first shown.
class ShowWatcher : public QObject {
public:
    FakeWebClient::Clock::time_point shownAt{};

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(object);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && !qobject_cast<QMessageBox *>(widget)
            && widget->windowTitle() == QLatin1String("Quenvara") && shownAt == FakeWebClient::Clock::time_point{}
            && widget->findChild<QWidget *>(QStringLiteral("listView"))) // the main window, not the download's
            shownAt = FakeWebClient::Clock::now();
        return false;
    }
};

// The shown Quenvara window other than `other` (the fixture's own).
QWidget *quenvaraWindow(const QWidget *other)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget != other && widget->windowTitle() == QLatin1String("Quenvara") && widget->isVisible())
            return widget;
    return nullptr;
}

// The controller behind a window: a parentless widget of its own that is never shown.
Ui_Form *controllerOf(const QWidget *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *ui = qobject_cast<Ui_Form *>(widget))
            if (ui->listView && ui->listView->window() == window)
                return ui;
    return nullptr;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir profile;
    QTemporaryDir runs;
    std::unique_ptr<QWidget> Form;
    std::unique_ptr<Ui_Form> ui;

    Settings settings() const
    {
        Settings values;
        values.baseAddress = web.baseAddress();
        values.profileFolder = profile.path().toStdString();
        values.runsFolder = runs.path().toStdString();
        values.driverIndexAddress = OpenWindow::kNoDriverIndex;
        return values;
    }

private slots:
    void initTestCase()
    {
        Form = std::make_unique<QWidget>();
        ui = std::make_unique<Ui_Form>(settings());
        prepareWindow(*Form, *ui);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    void cleanupTestCase()
    {
        ui.reset();
        Form.reset();
        QVERIFY(waitUntilGone(profile.path()).isEmpty());
    }

    void widgets_data()
    {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addRow("listView") << "listView" << "QListWidget" << QRect(20, 20, 161, 521) << "";
        QTest::addRow("textEdit") << "textEdit" << "QTextEdit" << QRect(190, 20, 411, 431) << "";
        QTest::addRow("pushButton_2") << "pushButton_2" << "QPushButton" << QRect(360, 470, 77, 23) << "Send Message";
        QTest::addRow("pushButton") << "pushButton" << "QPushButton" << QRect(20, 550, 75, 23) << "Load Number";
        QTest::addRow("label") << "label" << "QLabel" << QRect(290, 520, 300, 21) << "Send File";
        QTest::addRow("pushButton_3") << "pushButton_3" << "QPushButton" << QRect(200, 520, 75, 23) << "Browse";
        QTest::addRow("pushButton_4") << "pushButton_4" << "QPushButton" << QRect(200, 550, 131, 31)
                                      << "Load GroupNumber";
        QTest::addRow("quit") << "quit" << "QPushButton" << QRect(480, 550, 131, 31) << "Close Application";
        QTest::addRow("pushButton_5") << "pushButton_5" << "QPushButton" << QRect(100, 550, 75, 23) << "Clear";
        QTest::addRow("checkButton") << "checkButton" << "QPushButton" << QRect(340, 550, 131, 31) << "Check Delivery";
        // clang-format on
    }

    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QWidget *widget = Form->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), Form.get());
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->property("text").toString(), text);
        if (auto *edit = qobject_cast<QTextEdit *>(widget))
            QVERIFY(edit->toPlainText().isEmpty());

        Form->resize(1000, 900);
        QCoreApplication::processEvents();
        QCOMPARE(widget->geometry(), geometry);
        Form->resize(615, 606);
    }

    void membersAreTheWidgets()
    {
        const QList<QWidget *> members{ui->listView,     ui->textEdit,       ui->pushButton_2, ui->pushButton,
                                       ui->label,        ui->pushButton_3,   ui->pushButton_4, ui->quit,
                                       ui->pushButton_5, ui->settingsButton, ui->checkButton,  ui->captionCheck};
        QCOMPARE(Form->children().size(), members.size());
        for (int i = 0; i < members.size(); ++i)
            QCOMPARE(Form->children().at(i), members.at(i)); // created in table order
        QVERIFY(ui->controller().attachments().isEmpty());
        QVERIFY(!ui->captionCheck->isChecked()); // the message and the file go apart, as ever
    }

    void focusFollowsTheTableOrder()
    {
        QStringList order;
        QWidget *widget = ui->listView;
        do {
            if (widget->parentWidget() == Form.get())
                order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != ui->listView);
        QCOMPARE(
            order,
            (QStringList{"listView", "textEdit", "captionCheck", "pushButton_2", "pushButton", "label", "pushButton_3",
                         "pushButton_4", "quit", "pushButton_5", "settingsButton", "checkButton"}));
    }

    void windowHasNoCloseButton()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("Quenvara"));
        QVERIFY(Form->isWindow());
        QVERIFY(!(Form->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(Form->windowFlags() & Qt::WindowTitleHint);
        QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(Form->size(), QSize(615, 606));
    }

    void errorDialogIsAWindowOfItsOwn()
    {
        QVERIFY(ui->error_dialog);
        QVERIFY(!ui->error_dialog->parent());
        QVERIFY(ui->error_dialog->isWindow());
        QVERIFY(!ui->error_dialog->isModal());
        QVERIFY(!ui->error_dialog->isVisible());
        QVERIFY(ui->error_dialog->objectName().isEmpty());
        QCOMPARE(ui->error_dialog->windowTitle(), QStringLiteral("Information"));
    }

    void startPageLoadsBeforeTheWindowShowsAndCloseEndsEverything()
    {
        QTemporaryDir ownProfile;
        Settings values = settings();
        values.profileFolder = ownProfile.path().toStdString();
        web.clear();
        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        QTimer::singleShot(0, [this] {
            if (QWidget *window = quenvaraWindow(Form.get()))
                window->findChild<QPushButton *>(QStringLiteral("quit"))->click();
        });
        const int status = runQuenvara(values);
        qApp->removeEventFilter(&watcher);

        QCOMPARE(status, 0);
        const auto requests = web.requests();
        QVERIFY(!requests.empty());
        QCOMPARE(QString::fromStdString(requests.front().target), QStringLiteral("/"));
        QVERIFY(watcher.shownAt != FakeWebClient::Clock::time_point{});
        QVERIFY(requests.front().at < watcher.shownAt);
        QVERIFY(waitUntilGone(ownProfile.path()).isEmpty());
    }

    void closeAfterTheBrowserWasClosedByHand()
    {
        QTemporaryDir ownProfile;
        Settings values = settings();
        values.profileFolder = ownProfile.path().toStdString();
        qint64 driverPid = 0;
        QTimer::singleShot(0, [&] {
            QWidget *window = quenvaraWindow(Form.get());
            driverPid = controllerOf(window)->driver->driverProcessId();
            for (qint64 browser : childProcesses(driverPid))
                ::kill(pid_t(browser), SIGTERM); // as if closed by hand
            waitUntilGone(ownProfile.path());
            window->findChild<QPushButton *>(QStringLiteral("quit"))->click();
        });
        QCOMPARE(runQuenvara(values), 0);
        QVERIFY(driverPid > 0);
        QVERIFY(commandLine(driverPid).isEmpty());
        QVERIFY(waitUntilGone(ownProfile.path()).isEmpty());
    }

    void startupFailureIsExplainedAndLeavesNothing()
    {
        // The browser is there, no driver is, none is kept, and the index cannot be reached.
        QTemporaryDir ownProfile;
        QTemporaryDir browserFolder;
        QTemporaryDir noDrivers;
        Settings values = settings();
        values.profileFolder = ownProfile.path().toStdString();
        values.driverCacheFolder = noDrivers.path().toStdString();
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", pathWithoutChromedriver(browserFolder.path()));
        const StartupFailureCatcher failure;
        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        const int status = runQuenvara(values);
        const QString shown = failure.text();
        qApp->removeEventFilter(&watcher);
        qputenv("PATH", oldPath);
        QCOMPARE(status, 1);
        QVERIFY2(shown.contains(QStringLiteral("and needs ChromeDriver")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Quenvara could not download it")), qPrintable(shown));
        QVERIFY(watcher.shownAt == FakeWebClient::Clock::time_point{}); // the window never showed
        QVERIFY(waitUntilGone(ownProfile.path()).isEmpty());
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
