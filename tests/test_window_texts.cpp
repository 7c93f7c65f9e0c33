// Each text of the window shows whole at the fixed positions and sizes, at the scale factor the
// run is started with (CTest runs it once per factor).
#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/ApplicationAttributes.h"

#include <QtTest>
#include <QtWidgets>

#include <algorithm>

namespace {

// The application's style, noting each text it draws: where and how wide in the painter's font.
class DrawnTexts : public QProxyStyle {
public:
    struct Drawn {
        QString text;
        QRect rect;
        int width;
        int fontPixels;
    };
    mutable QVector<Drawn> drawn;

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole role = QPalette::NoRole) const override
    {
        drawn.append(
            {text, rect, painter->fontMetrics().horizontalAdvance(text), QFontInfo(painter->font()).pixelSize()});
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
};

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT

    // The window's texts are the subject, not the browser.
    const testsupport::FakeDriverOnPath driver{QStringLiteral(FAKE_CHROMEDRIVER)};
    FakeWebClient web;
    std::unique_ptr<OpenWindow> window;

private slots:
    void initTestCase()
    {
        window = std::make_unique<OpenWindow>(OpenWindow::realSettings(web));
        QVERIFY(QTest::qWaitForWindowExposed(&window->Form));
    }

    // High-DPI scaling is on, unrounded: the window keeps its size in logical pixels and has as
    // many more device pixels as the screen's factor says, so its physical size is the same.
    void scalesWithTheScreen()
    {
        if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QSKIP("the screen's factor is only known with QT_FONT_DPI set");
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble()
            * qEnvironmentVariable("QT_FONT_DPI").toDouble() / 96;
        QCOMPARE(window->Form.devicePixelRatioF(), factor);
        QCOMPARE(window->Form.size(), QSize(615, 606));
    }

    void textShowsWhole_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::newRow("Send Message") << "pushButton_2"
                                      << "Send Message";
        QTest::newRow("Stop, the same button during a run") << "pushButton_2"
                                                            << "Stop";
        QTest::newRow("Load Number") << "pushButton"
                                     << "Load Number";
        QTest::newRow("Send File") << "label"
                                   << "Send File";
        QTest::newRow("Browse") << "pushButton_3"
                                << "Browse";
        QTest::newRow("Load GroupNumber") << "pushButton_4"
                                          << "Load GroupNumber";
        QTest::newRow("Close Application") << "quit"
                                           << "Close Application";
        QTest::newRow("Clear") << "pushButton_5"
                               << "Clear";
        QTest::newRow("Settings") << "settingsButton"
                                  << "Settings";
        QTest::newRow("Check Delivery") << "checkButton"
                                        << "Check Delivery";
        QTest::newRow("Stop Checking, the same button during a check") << "checkButton"
                                                                       << "Stop Checking";
    }

    // Measured where the widget really draws it: the style is asked to draw the text into the
    // widget's contents rect, and a wider text is cut at both ends.
    void textShowsWhole()
    {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QWidget *shown = window->Form.findChild<QWidget *>(widget);
        QVERIFY(shown);
        const QString before = shown->property("text").toString();
        DrawnTexts style;
        shown->setProperty("text", text);
        shown->setStyle(&style);
        shown->grab();
        shown->setStyle(nullptr);
        shown->setProperty("text", before);

        const auto drawn = std::find_if(style.drawn.cbegin(), style.drawn.cend(),
                                        [&text](const DrawnTexts::Drawn &item) { return item.text == text; });
        QVERIFY2(drawn != style.drawn.cend(), "the text was not drawn");
        const QString figures = QStringLiteral("\"%1\" is %2 px wide in a %3 px font, %4 has %5 px at scale %6")
                                    .arg(text)
                                    .arg(drawn->width)
                                    .arg(drawn->fontPixels)
                                    .arg(widget)
                                    .arg(drawn->rect.width())
                                    .arg(shown->devicePixelRatioF());
        qInfo("%s", qPrintable(figures));
        QVERIFY2(drawn->width <= drawn->rect.width(), qPrintable(figures));
    }
};

// By hand rather than QTEST_MAIN: high-DPI scaling is turned on before the application exists,
// as the program does, and without the 96 dpi QTEST_MAIN imposes.
int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication application(argc, argv);
    TestWindowTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_texts.moc"
