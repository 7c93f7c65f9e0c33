#include "automation/page/GroupImport.h"

#include <QtTest>

// How a group's header text becomes entries: numbers lose their signs and blanks, names in
// Latin letters and "You" are dropped.
class TestGroupHeader : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        // clang-format off
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("numbers with plus, blanks and hyphens, then You")
            << "+62 812-3456, +62 813-7890, You" << QStringList{"628123456", "628137890"};
        QTest::addRow("ASCII name skipped") << "+62 811, Budi Santoso, +62 812" << QStringList{"62811", "62812"};
        QTest::addRow("name in another script kept without blanks")
            << QString::fromUtf8("+62 811, 王 小明, You") << QStringList{"62811", QString::fromUtf8("王小明")};
        QTest::addRow("You first is skipped for its letters") << "You, +62 811" << QStringList{"62811"};
        QTest::addRow("',You' cut from a longer name loses the number before it")
            << "+62 811, Youssef, +62 812" << QStringList{"62812"};
        QTest::addRow("',You' cut from a name without letters joins the number")
            << QString::fromUtf8("+62 811, You中文") << QStringList{QString::fromUtf8("62811中文")};
        QTest::addRow("two commas in a row") << "62811,,62812" << QStringList{"62811", "", "62812"};
        QTest::addRow("trailing comma") << "62811," << QStringList{"62811", ""};
        QTest::addRow("empty header") << "" << QStringList{""};
        QTest::addRow("other white space is trimmed, not removed")
            << QString::fromUtf8("\t62 811\u00A0,\u3000中 文\u2003x") << QStringList{"62811"};
        QTest::addRow("inner white space other than blanks stays")
            << QString::fromUtf8("62\t811") << QStringList{"62\t811"};
        // clang-format on
    }

    void parse()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, entries);
        QStringList parsed;
        for (const std::string &entry : parseGroupHeader(header.toStdString()))
            parsed << QString::fromStdString(entry);
        QCOMPARE(parsed, entries);
    }
};

QTEST_APPLESS_MAIN(TestGroupHeader)
#include "test_group_header.moc"
