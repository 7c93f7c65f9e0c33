#include "app/recipients/NumbersFile.h"

#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// How a numbers file's bytes become entries, with the system's encoding set per case: a byte
// order mark wins over it, and binary data is refused in every encoding.
class TestNumbersFile : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QTextCodec *systemCodec = QTextCodec::codecForLocale();

    QString write(const QByteArray &bytes)
    {
        QString path = folder.filePath(QStringLiteral("numbers.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QByteArray utf16(const QString &text, QSysInfo::Endian order)
    {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes += order == QSysInfo::LittleEndian ? QByteArray{} + low + high : QByteArray{} + high + low;
        }
        return bytes;
    }

private slots:
    void cleanup() { QTextCodec::setCodecForLocale(systemCodec); }

    void decodes_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("system"); // the system's encoding for this case
        QTest::addColumn<QStringList>("entries");
        const QString text = QString::fromUtf8("6281234\r\n\r\n Zoë 62 \r\n");
        const QStringList entries{"6281234", QString::fromUtf8("Zoë 62")};
        const QByteArray le = utf16(text, QSysInfo::LittleEndian), be = utf16(text, QSysInfo::BigEndian);
        QTest::addRow("UTF-8 with BOM, Windows code page") << "\xEF\xBB\xBF" + text.toUtf8() << QByteArray("windows-1252") << entries;
        QTest::addRow("UTF-8 with BOM, UTF-8 system") << "\xEF\xBB\xBF" + text.toUtf8() << QByteArray("UTF-8") << entries;
        QTest::addRow("UTF-16 LE with BOM (\"Unicode\")") << "\xFF\xFE" + le << QByteArray("windows-1252") << entries;
        QTest::addRow("UTF-16 BE with BOM") << "\xFE\xFF" + be << QByteArray("windows-1252") << entries;
        QTest::addRow("UTF-16 LE, beyond the BMP") << "\xFF\xFE" + utf16(QString::fromUtf8("62 \U0001F600\n"), QSysInfo::LittleEndian)
                                                   << QByteArray("UTF-8") << QStringList{QString::fromUtf8("62 \U0001F600")};
        QTest::addRow("only a BOM") << QByteArray("\xFF\xFE") << QByteArray("UTF-8") << QStringList{};
        QTest::addRow("no BOM: Windows code page") << QByteArray("6281234\r\nZo\xEB 62\r\n") << QByteArray("windows-1252") << entries;
        QTest::addRow("no BOM: UTF-8 system") << text.toUtf8() << QByteArray("UTF-8") << entries;
        QTest::addRow("no BOM: Latin-1 system") << QByteArray("6281234\nZo\xEB 62\n") << QByteArray("ISO-8859-1") << entries;
        // Valid UTF-8 is UTF-8, whatever the system's code page: Excel's "CSV UTF-8" has no BOM.
        const QStringList jose{"6281234", QString::fromUtf8("José 62")};
        QTest::addRow("no BOM, valid UTF-8: Windows code page") << QString::fromUtf8("6281234\r\nJosé 62\r\n").toUtf8()
                                                                << QByteArray("windows-1252") << jose;
        QTest::addRow("no BOM, valid UTF-8: the system's own code page") << QString::fromUtf8("6281234\nJosé 62\n").toUtf8()
                                                                         << QByteArray() << jose;
        QTest::addRow("no BOM, not UTF-8: Windows code page") << QByteArray("6281234\nJos\xE9 62\n")
                                                              << QByteArray("windows-1252") << jose;
        // clang-format on
    }

    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, system);
        QFETCH(QStringList, entries);
        QTextCodec::setCodecForLocale(system.isEmpty() ? nullptr : QTextCodec::codecForName(system));
        QCOMPARE(readNumbersFile(write(bytes)), entries);
    }

    void refuses_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        QTest::addRow("NUL bytes, no BOM") << QByteArray("62\n\0\0\n", 7) << "NUL";
        QTest::addRow("one NUL byte at the end: binary, not UTF-16") << QByteArray("6281\n\0", 6) << "NUL";
        QTest::addRow("PNG header") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << "not";
        QTest::addRow("UTF-16 LE holding a NUL character") << QByteArray("\xFF\xFE" "6\0\0\0", 6) << "NUL";
        QTest::addRow("UTF-16 LE, odd length") << QByteArray("\xFF\xFE" "6\0" "2", 5) << "UTF-16LE";
        QTest::addRow("no BOM, not valid UTF-8 on a UTF-8 system") << QByteArray("62\n\xFF\xFE\x80\n") << "UTF-8";
        QTest::addRow("UTF-8 BOM, then invalid UTF-8") << QByteArray("\xEF\xBB\xBF" "62\xFF\n") << "UTF-8";
        QTest::addRow("UTF-8 BOM, then binary") << QByteArray("\xEF\xBB\xBF" "6\0" "2", 6) << "NUL";
        const QString text = QStringLiteral("6281234\r\n6289876\r\n");
        QTest::addRow("UTF-16 LE without BOM") << utf16(text, QSysInfo::LittleEndian)
                                               << "saved as UTF-16 without a byte order mark; save it as UTF-8";
        QTest::addRow("UTF-16 BE without BOM") << utf16(text, QSysInfo::BigEndian)
                                               << "saved as UTF-16 without a byte order mark; save it as UTF-8";
        QTest::addRow("UTF-16 LE without BOM, one character") << utf16("6", QSysInfo::LittleEndian) << "UTF-16";
        QTest::addRow("more than a million lines") << QByteArray("6281\n").repeated(1000001)
                                                   << "holds more than 1,000,000 lines; Quenvara reads at most 1,000,000 lines of a list.";
        // clang-format on
    }

    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        const QString path = write(bytes);
        try {
            readNumbersFile(path);
            QFAIL("the file was read");
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.contains(cause), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
    }

    // Lines become entries whatever the line ends; blank ones are dropped, duplicates kept.
    void parse_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("four-line example") << "6281111\n\n   \n  6282222  \n" << QStringList{"6281111", "6282222"};
        QTest::addRow("CR only") << "1\r2\r\r3" << QStringList{"1", "2", "3"};
        QTest::addRow("CR LF, no final line end") << "1\r\n2\r\n\r\n3" << QStringList{"1", "2", "3"};
        QTest::addRow("letters are an entry") << "hello world\n" << QStringList{"hello world"};
        QTest::addRow("duplicates stay") << "7\n7\n" << QStringList{"7", "7"};
        QTest::addRow("only blank lines") << " \n\t\n\n" << QStringList{};
        QTest::addRow("empty") << "" << QStringList{};
        QTest::addRow("Unicode white space is trimmed") << QString::fromUtf8("\u00A062\u3000\n") << QStringList{"62"};
        // clang-format on
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(parseNumbers(text), entries);
    }

    void parsesAHundredThousandLines()
    {
        QString text;
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral("62812%1\n").arg(i);
        const QStringList entries = parseNumbers(text);
        QCOMPARE(entries.size(), 100000);
        QCOMPARE(entries.last(), QStringLiteral("6281299999"));
    }

    // A list is read up to a million entries; blank lines do not count.
    void readsAMillionLines()
    {
        const QStringList entries = readNumbersFile(write(QByteArray("6281\r\n \r\n").repeated(1000000)));
        QCOMPARE(entries.size(), 1000000);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::addRow("missing") << folder.filePath(QStringLiteral("missing.txt")) << "Cannot open";
        QTest::addRow("a folder") << folder.path() << "is a folder";
#ifdef Q_OS_LINUX
        QTest::addRow("read error after opening") << "/proc/self/mem"
                                                  << "Cannot read";
#endif
    }

    void unreadable()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        try {
            readNumbersFile(path);
            QFAIL("the file was read");
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.contains(cause), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
    }

    void fileWithoutReadPermission()
    {
#ifdef Q_OS_WIN
        QSKIP("read permission is an access list on Windows");
#else
        if (geteuid() == 0)
            QSKIP("root reads every file, whatever its permissions");
        const QString path = write("62\n");
        QFile::setPermissions(path, QFile::WriteOwner);
        try {
            readNumbersFile(path);
            QFAIL("the file was read");
        } catch (const NumbersFileError &error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(QStringLiteral("Cannot open")), error.what());
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
#endif
    }
};

QTEST_APPLESS_MAIN(TestNumbersFile)
#include "test_numbers_file.moc"
