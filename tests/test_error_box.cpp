#include "app/window/ErrorBox.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const QString kChangedPage = QStringLiteral(
    "The send run stopped at entry 1 of 3 (6281234567890): WhatsApp Web's page has changed: nothing finds its "
    "send control (tried css span[data-icon=\"send\"], css span[data-icon=\"wds-ic-send-filled\"], xpath "
    "//button[@aria-label=\"Send\"], xpath //div[@role=\"button\"][@aria-label=\"Kirim\"]). An updated "
    "page-contract.json mends this.\nBefore it: 0 sent, 0 skipped. It and the entries after it were not processed.");

QString skippedLines(int count)
{
    QStringList lines{QStringLiteral("The send run is done: 0 sent, %1 skipped.").arg(count)};
    for (int index = 0; index < count; ++index)
        lines << QStringLiteral("628123456%1: not on WhatsApp").arg(index, 4, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// The label that shows the box's text.
QLabel *textLabel(const ErrorBox &box)
{
    for (QLabel *label : box.findChildren<QLabel *>())
        if (label->text() == box.text())
            return label;
    return nullptr;
}

} // namespace

// The window's message box: a summary sized to its text, the rest behind Show Details, and no
// message lost to another.
class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::addRow("a short text, whole") << "3 numbers loaded; 1 refused (see the list)."
                                             << "3 numbers loaded; 1 refused (see the list).";
        QTest::addRow("what was tried, left out")
            << kChangedPage
            << "The send run stopped at entry 1 of 3 (6281234567890): WhatsApp Web's page has changed: nothing finds "
               "its send control. An updated page-contract.json mends this.\nBefore it: 0 sent, 0 skipped. It and "
               "the entries after it were not processed.";
        QTest::addRow("a long line cut at a word")
            << QString(QStringLiteral("word ")).repeated(100).trimmed()
            << QString(QStringLiteral("word ")).repeated(48) + QStringLiteral("…");
        QTest::addRow("many lines") << skippedLines(
            500) << skippedLines(500).section(QLatin1Char('\n'), 0, 11) + QStringLiteral("\n… and 489 more lines");
    }

    void summary()
    {
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QCOMPARE(ErrorBox::summaryOf(text), summary);
    }

    // A long text shows its summary in full, on the screen, with the whole behind Show Details;
    // a short one has no details to show.
    void sizedToItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("details");
        QTest::addRow("short") << "There is nothing to send: write a message or choose a file." << false;
        QTest::addRow("a changed page") << kChangedPage << true;
        QTest::addRow("500 skipped") << skippedLines(500) << true;
    }

    void sizedToItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, details);
        ErrorBox box;
        box.showText(text);
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.isModal());
        QCOMPARE(box.fullText(), text);
        QCOMPARE(box.detailedText(), details ? text : QString());
        QLabel *label = textLabel(box);
        QVERIFY(label);
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        const QRect screen = box.screen()->availableGeometry();
        QVERIFY2(
            box.frameGeometry().width() <= screen.width() && box.frameGeometry().height() <= screen.height(),
            qPrintable(QStringLiteral("%1x%2").arg(box.frameGeometry().width()).arg(box.frameGeometry().height())));
        // Not a narrow scrolling strip: lines that fit in 300 pixels are not wrapped, longer
        // ones get at least that (the font, and so the widths, are the platform's).
        const int widest = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, label->text()).width();
        QVERIFY2(label->width() >= std::min(widest, 300),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(std::min(widest, 300))));
    }

    // A message that comes while one is shown waits for it to be closed.
    void aSecondMessageWaitsItsTurn()
    {
        ErrorBox box;
        box.showText(QStringLiteral("first"));
        box.showText(QStringLiteral("second"));
        QCOMPARE(box.fullText(), QStringLiteral("first"));
        box.button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isVisible() && box.fullText() == QLatin1String("second"));
        box.button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box.isVisible());
    }

    // A message may offer what to do next: its button closes the box and does it once; what
    // that tells shows at once, and a message that waited comes after it. OK does nothing, and
    // the next message has no such button.
    void aMessageOffersAnAction()
    {
        ErrorBox box;
        int done = 0;
        box.showText(QStringLiteral("run ended"), QStringLiteral("Check Delivery"), [&] {
            ++done;
            box.showText(QStringLiteral("told by the action"));
        });
        box.showText(QStringLiteral("waited"));
        QVERIFY(box.actionButton());
        QCOMPARE(box.actionButton()->text(), QStringLiteral("Check Delivery"));
        box.actionButton()->click();
        QCOMPARE(done, 1);
        QTRY_COMPARE(box.fullText(), QStringLiteral("told by the action"));
        QVERIFY(box.isVisible());
        QVERIFY(!box.actionButton());
        box.button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isVisible() && box.fullText() == QLatin1String("waited"));
        box.button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box.isVisible());

        box.showText(QStringLiteral("run ended"), QStringLiteral("Check Delivery"), [&] { ++done; });
        box.button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box.isVisible());
        QCOMPARE(done, 1);
    }
};

QTEST_MAIN(TestErrorBox)
#include "test_error_box.moc"
