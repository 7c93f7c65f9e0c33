#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/Application.h"
#include "app/recipients/NumbersFile.h"
#include "app/window/FileDialog.h"
#include "app/window/Ui_Form.h"

#include <QtTest>
#include <QtWidgets>

#include <unistd.h>

class TestRecipientList : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir profile;
    QTemporaryDir runs;
    QTemporaryDir files;
    std::unique_ptr<QWidget> Form;
    std::unique_ptr<Ui_Form> ui;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file %s", qPrintable(path));
        return path;
    }

    void load(const QString &path)
    {
        FileDialog::setNextAnswer(path);
        ui->pushButton->click();
    }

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
        ui->listView->clear();
        ui->listView->addItems({"earlier 1", "earlier 2"});
        ui->error_dialog->hide();
        QTextCodec::setCodecForLocale(nullptr);
    }

    void cleanupTestCase()
    {
        ui.reset();
        Form.reset();
    }

    void loadNumbers_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec"); // the locale's encoding for this row; empty: the system's
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fails");
        const QStringList earlier{"earlier 1", "earlier 2"};
        QTest::addRow("four-line example") << QByteArray("6281111\n\n   \n  6282222  \n") << QByteArray()
                                           << QStringList{"6281111", "6282222"} << false;
        QTest::addRow("CR only") << QByteArray("1\r2\r\r3") << QByteArray() << QStringList{"1", "2", "3"} << false;
        QTest::addRow("CR LF, no final line end") << QByteArray("1\r\n2\r\n\r\n3") << QByteArray()
                                                  << QStringList{"1", "2", "3"} << false;
        QTest::addRow("letters are an entry") << QByteArray("hello world\n") << QByteArray()
                                              << QStringList{"hello world"} << false;
        QTest::addRow("duplicates stay") << QByteArray("7\n7\n") << QByteArray() << QStringList{"7", "7"} << false;
        QTest::addRow("only blank lines empty the list") << QByteArray(" \n\t\n\n") << QByteArray() << QStringList{}
                                                         << false;
        QTest::addRow("Unicode white space is trimmed") << QByteArray("\xC2\xA0" "62\xE3\x80\x80\n") << QByteArray("UTF-8")
                                                        << QStringList{"62"} << false;
        QTest::addRow("non-ASCII in UTF-8") << QByteArray("Zo\xC3\xAB 62\n") << QByteArray("UTF-8")
                                            << QStringList{QString::fromUtf8("Zoë 62")} << false;
        QTest::addRow("non-ASCII in Latin-1") << QByteArray("Zo\xEB 62\n") << QByteArray("ISO-8859-1")
                                              << QStringList{QString::fromUtf8("Zoë 62")} << false;
        QTest::addRow("not valid UTF-8") << QByteArray("62\n\xFF\xFE\x80\n") << QByteArray("UTF-8") << earlier << true;
        QTest::addRow("NUL bytes") << QByteArray("62\n\0\0\n", 7) << QByteArray() << earlier << true;
        QTest::addRow("empty file") << QByteArray() << QByteArray() << QStringList{} << false;
        QTest::addRow("binary") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << QByteArray("UTF-8")
                                << earlier << true;
        // clang-format on
    }

    void loadNumbers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QFETCH(QStringList, expected);
        QFETCH(bool, fails);
        if (!codec.isEmpty())
            QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
        load(writeFile(QStringLiteral("numbers.txt"), bytes));
        QCOMPARE(entriesOf(ui->listView), expected);
        QCOMPARE(ui->error_dialog->isVisible(), fails);
        QCOMPARE(FileDialog::lastRequest().parent, ui.get());
        QCOMPARE(FileDialog::lastRequest().caption, QStringLiteral("Open File"));
        QCOMPARE(FileDialog::lastRequest().directory, QStringLiteral("c:/"));
        QCOMPARE(FileDialog::lastRequest().filter, QStringLiteral("txt (*.txt)"));
    }

    void unreadableFiles_data()
    {
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::addRow("missing") << files.filePath(QStringLiteral("missing.txt")) << "Cannot open";
        QTest::addRow("a folder") << files.path() << "is a folder";
        QTest::addRow("read error after opening") << "/proc/self/mem" << "Cannot read";
        // clang-format on
    }

    void unreadableFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        load(path);
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        auto *text = ui->error_dialog->findChild<QTextEdit *>();
        QVERIFY(ui->error_dialog->isVisible() && text);
        QVERIFY2(text->toPlainText().contains(cause), qPrintable(text->toPlainText()));
        QVERIFY2(text->toPlainText().contains(path), qPrintable(text->toPlainText()));
    }

    void fileWithoutReadPermission()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file, whatever its permissions");
        const QString path = writeFile(QStringLiteral("locked.txt"), "62\n");
        QFile::setPermissions(path, QFile::WriteOwner);
        load(path);
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        QVERIFY(ui->error_dialog->isVisible());
    }

    void fiftyMegabyteFile()
    {
        QByteArray bytes;
        bytes.reserve(50 * 1024 * 1024);
        for (int i = 0; bytes.size() < 50 * 1024 * 1024; ++i)
            bytes += "+62 812-" + QByteArray::number(10000000 + i) + "\r\n";
        const QString path = writeFile(QStringLiteral("large.txt"), bytes);
        QElapsedTimer timer;
        timer.start();
        load(path);
        qInfo("50 MB, %d entries: loaded and listed in %lld ms", ui->listView->count(), timer.elapsed());
        QCOMPARE(ui->listView->count(), bytes.count('\n'));
        QCOMPARE(ui->listView->item(0)->text(), QStringLiteral("+62 812-10000000"));
        QVERIFY(!ui->error_dialog->isVisible());
        ui->listView->clear();
    }

    void cancelledLoadKeepsEverything()
    {
        load(QString());
        QCOMPARE(entriesOf(ui->listView), (QStringList{"earlier 1", "earlier 2"}));
        QVERIFY(!ui->error_dialog->isVisible());
    }

    void clearAndDoubleClick()
    {
        ui->listView->clear();
        ui->listView->addItems({"first", "second", "third"});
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
        QCOMPARE(ui->openFiles2, path);
        QCOMPARE(ui->label->text(), path);
        QVERIFY(ui->uploadF);

        FileDialog::setNextAnswer(QString());
        ui->pushButton_3->click();
        QCOMPARE(ui->openFiles2, path);
        QCOMPARE(ui->label->text(), path);
        QVERIFY(ui->uploadF);
    }

    void parseNumbersHandlesAHundredThousandLines()
    {
        QString text;
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral("62812%1\n").arg(i);
        const QStringList entries = parseNumbers(text);
        QCOMPARE(entries.size(), 100000);
        QCOMPARE(entries.last(), QStringLiteral("6281299999"));
    }
};

QTEST_MAIN(TestRecipientList)
#include "test_recipient_list.moc"
