#include "automation/PageContract.h"

#include <QtTest>

class TestPageContract : public QObject {
    Q_OBJECT

private slots:
    void percentEncode_data()
    {
        // clang-format off
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("encoded");
        QTest::addRow("empty") << "" << "";
        QTest::addRow("unreserved and slash stay") << "Az09-._~/" << "Az09-._~/";
        QTest::addRow("blank is encoded, never a plus") << "a b" << "a%20b";
        QTest::addRow("plus, ampersand, hash, percent") << "1+1&x#y%" << "1%2B1%26x%23y%25";
        QTest::addRow("query characters") << "?=" << "%3F%3D";
        QTest::addRow("line breaks") << "a\nb\r\n" << "a%0Ab%0D%0A";
        QTest::addRow("non-ASCII letter as UTF-8, upper-case hex") << QString::fromUtf8("é") << "%C3%A9";
        QTest::addRow("emoji as four bytes") << QString::fromUtf8("\U0001F600") << "%F0%9F%98%80";
        // clang-format on
    }

    void percentEncode()
    {
        QFETCH(QString, message);
        QFETCH(QString, encoded);
        QCOMPARE(QString::fromStdString(page::percentEncode(message.toStdString())), encoded);
    }

    void sendAddress_data()
    {
        // clang-format off
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("address");
        QTest::addRow("number") << "6281234" << "hi" << "https://web.whatsapp.com/send?phone=6281234&text=hi";
        QTest::addRow("empty message ends in text=") << "62" << "" << "https://web.whatsapp.com/send?phone=62&text=";
        QTest::addRow("plus and blanks go in unchanged")
            << "+62 812-34" << "a b" << "https://web.whatsapp.com/send?phone=+62 812-34&text=a%20b";
        QTest::addRow("ampersand cannot add a parameter")
            << "62&text=evil" << "hi" << "https://web.whatsapp.com/send?phone=62%26text=evil&text=hi";
        QTest::addRow("hash cannot cut the address") << "62#x" << "hi" << "https://web.whatsapp.com/send?phone=62%23x&text=hi";
        QTest::addRow("percent, question mark and slash stay") << "6%2?/" << "hi"
                                                              << "https://web.whatsapp.com/send?phone=6%2?/&text=hi";
        // clang-format on
    }

    void sendAddress()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(QString, address);
        const std::string built = page::sendAddress(page::kBaseAddress, entry.toStdString(),
                                                    page::percentEncode(message.toStdString()));
        QCOMPARE(QString::fromStdString(built), address);
    }

    void startAddressIsTheBaseAlone()
    {
        QCOMPARE(page::startAddress(page::kBaseAddress), std::string("https://web.whatsapp.com"));
    }
};

QTEST_APPLESS_MAIN(TestPageContract)
#include "test_page_contract.moc"
