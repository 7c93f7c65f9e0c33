#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "app/window/FileDialog.h"
#include "app/window/Ui_Form.h"

#include <QDir>
#include <QtTest>
#include <QtWidgets>

class TestRecipientList : public QObject {
    Q_OBJECT

    // The list and its widgets are the subject, not the browser.
    const testsupport::FakeDriverOnPath driver{QStringLiteral(FAKE_CHROMEDRIVER)};
    FakeWebClient web;
    QTemporaryDir profile;
    QTemporaryDir runs;
    QTemporaryDir files;
    std::unique_ptr<QWidget> Form;
    std::unique_ptr<Ui_Form> ui;

    bool loadedBefore_ = false;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file %s", qPrintable(path));
        return path;
    }

    void load(const QString &path) { loadList(*ui, path); }

private slots:
    void initTestCase()
    {
        Settings settings = OpenWindow::realSettings(web);
        settings.profileFolder = profile.path().toStdString();
        settings.runsFolder = runs.path().toStdString();
        Form = std::make_unique<QWidget>();
        ui = std::make_unique<Ui_Form>(settings);
        prepareWindow(*Form, *ui);
        Form->show();
    }

    void init()
    {
        ui->clearlist();
        addNumbers(*ui, {"earlier 1", "earlier 2"});
        ui->error_dialog->hide();
        QTextCodec::setCodecForLocale(nullptr);
    }

    void cleanupTestCase()
    {
        ui.reset();
        Form.reset();
    }

    // How a file's bytes become entries is test_numbers_file's; here, what the window does
    // with what it reads: the list replaced, or kept and the cause shown.
    void loadNumbers_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fails");
        const QStringList earlier{"earlier 1", "earlier 2"};
        QTest::addRow("four-line example") << QByteArray("6281234567890\n\n   \n  6281311112222  \n")
                                           << QStringList{"6281234567890", "6281311112222"} << false;
        // A load that would leave nothing is refused: the list, its marks and the journal stay.
        QTest::addRow("empty file keeps the list") << QByteArray() << earlier << true;
        QTest::addRow("blank lines keep the list") << QByteArray("\r\n \r\n") << earlier << true;
        QTest::addRow("binary") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << earlier << true;
        // clang-format on
    }

    void loadNumbers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(bool, fails);
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        load(writeFile(QStringLiteral("numbers.txt"), bytes));
        QCOMPARE(entriesOf(ui->listView), expected);
        QCOMPARE(ui->error_dialog->isVisible(), fails);
        QCOMPARE(FileDialog::lastRequest().parent, ui.get());
        QCOMPARE(FileDialog::lastRequest().caption, QStringLiteral("Open File"));
        // The dialog opens where the last list came from; before any, in Documents.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(FileDialog::lastRequest().directory, loadedBefore_ ? files.path() : documents);
        loadedBefore_ = true;
        QVERIFY(FileDialog::lastRequest().filter.startsWith(QStringLiteral("Numbers (*.txt *.csv *.xlsx)")));
    }

    void unreadableFileIsNamedAndTheListKept()
    {
        const QString path = files.filePath(QStringLiteral("missing.txt"));
        load(path);
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        const QString shown = dialogText(*ui);
        QVERIFY2(shown.contains(QStringLiteral("Cannot open")), qPrintable(shown));
        QVERIFY2(shown.contains(path), qPrintable(shown));
    }

    // Some 100,000 entries, with CR LF line ends: every one is read and listed as it is sent.
    // How fast lists of a million load is the benchmark's figure.
    void aLargeFile()
    {
        constexpr int kBytes = 2 * 1024 * 1024;
        QByteArray bytes;
        bytes.reserve(kBytes);
        for (int i = 0; bytes.size() < kBytes; ++i)
            bytes += "+62 812-" + QByteArray::number(10000000 + i) + "\r\n";
        load(writeFile(QStringLiteral("large.txt"), bytes));
        QCOMPARE(ui->listView->count(), bytes.count('\n'));
        QCOMPARE(ui->listView->item(0)->text(), QStringLiteral("6281210000000")); // as it is sent
        QCOMPARE(ui->listView->item(ui->listView->count() - 1)->text(),
                 QStringLiteral("62812%1").arg(10000000 + ui->listView->count() - 1));
        QVERIFY(!ui->error_dialog->isVisible());
        ui->clearlist();
    }

    // Whatever the reading thread meets becomes a message, and the program goes on. A text of
    // more than a billion characters is beyond what a QString holds, so decoding it throws
    // std::bad_alloc. The file is sparse, so it takes no room on the disk.
    void fileTooLargeForMemoryIsToldAndTheListKept()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("AddressSanitizer ends the program on an allocation that cannot be made, where the C library fails it");
#endif
        const QString path = writeFile(QStringLiteral("huge.txt"), "62");
        QVERIFY(QFile::resize(path, qint64(1100) << 20));
        load(path);
        QFile::remove(path);
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        const QString shown = dialogText(*ui);
        QVERIFY2(shown.contains(QStringLiteral("is too large to read into memory")), qPrintable(shown));
        QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
    }

    void cancelledLoadKeepsEverything()
    {
        load(QString());
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        QVERIFY(!ui->error_dialog->isVisible());
    }

    void clearAndDoubleClick()
    {
        ui->clearlist();
        addNumbers(*ui, {"first", "second", "third"});
        emit ui->listView->itemDoubleClicked(ui->listView->item(1));
        QCOMPARE(entriesOf(ui->listView), (QStringList{"first", "third"}));
        ui->pushButton_5->click();
        QCOMPARE(ui->listView->count(), 0);
        ui->pushButton_5->click(); // on an empty list
        QCOMPARE(ui->listView->count(), 0);
    }

    void browseSetsTheAttachmentAndCancelKeepsIt()
    {
        const QString path = writeFile(QString::fromUtf8("brochure ë.pdf"), "%PDF");
        FileDialog::setNextAnswer(path);
        ui->pushButton_3->click();
        QCOMPARE(FileDialog::lastRequest().caption, QStringLiteral("Open File"));
        QCOMPARE(FileDialog::lastRequest().directory, QStringLiteral("c:/"));
        QVERIFY(FileDialog::lastRequest().filter.isEmpty());
        QCOMPARE(ui->controller().attachments(), QStringList{path});
        QCOMPARE(ui->label->text(), QDir::toNativeSeparators(path));

        FileDialog::setNextAnswer(QString());
        ui->pushButton_3->click();
        QCOMPARE(ui->controller().attachments(), QStringList{path});
        QCOMPARE(ui->label->text(), QDir::toNativeSeparators(path));

        // Several files, in the order picked: the label counts them, its tooltip names them.
        const QStringList several{path, writeFile(QStringLiteral("price list.pdf"), "%PDF"),
                                  writeFile(QStringLiteral("photo.jpg"), "\xFF\xD8\xFF")};
        FileDialog::setNextAnswer(several);
        ui->pushButton_3->click();
        QCOMPARE(ui->controller().attachments(), several);
        QCOMPARE(ui->label->text(), QStringLiteral("3 files, in this order"));
        QCOMPARE(ui->label->toolTip().split(QLatin1Char('\n')).size(), 3);
        QVERIFY(ui->label->toolTip().endsWith(QStringLiteral("photo.jpg")));
    }
};

QTEST_MAIN(TestRecipientList)
#include "test_recipient_list.moc"
