// How list entries read as phone numbers, how a table's columns are told apart, and how the
// message takes each entry's fields.
#include "app/recipients/MessageTemplate.h"
#include "app/recipients/PhoneNumber.h"
#include "app/recipients/RecipientTable.h"

#include <QtTest>

class TestRecipients : public QObject {
    Q_OBJECT

private slots:
    void readsNumbers_data();
    void readsNumbers();
    void tellsColumnsApart_data();
    void tellsColumnsApart();
    void theListSettlesTwoWayNumbers_data();
    void theListSettlesTwoWayNumbers();
    void aListOfAnotherCountryIsNoticed();
    void mergesDuplicates();
    void numbersReadAheadReadAsInPlace();
    void groupAddsOnlyNewNumbers();
    void aNewCountryReadsTheListAgain_data();
    void aNewCountryReadsTheListAgain();
    void fillsPlaceholders_data();
    void fillsPlaceholders();
    void findsUnknownAndMissing();
};

void TestRecipients::readsNumbers_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("entry");
    // Empty: refused; "abroad|home": valid two ways, the list or the operator settles which.
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("warning"); // a part of it; empty: none

    // Today's lists, written with the country code, go as they are whatever the country.
    QTest::newRow("ID, country code") << "ID"
                                      << "6281234567890"
                                      << "6281234567890"
                                      << "";
    QTest::newRow("GB, an Indonesian number") << "GB"
                                              << "6281234567890"
                                              << "6281234567890"
                                              << "";
    QTest::newRow("no country") << ""
                                << "6281234567890"
                                << "6281234567890"
                                << "";
    QTest::newRow("ID, local") << "ID"
                               << "0812-3456-789"
                               << "628123456789"
                               << "";
    QTest::newRow("ID, local in parentheses") << "ID"
                                              << "(0812) 3456-789"
                                              << "628123456789"
                                              << "";
    QTest::newRow("ID, dots and slash") << "ID"
                                        << "0812.3456/789"
                                        << "628123456789"
                                        << "";
    QTest::newRow("ID, plus") << "ID"
                              << "+62 812-3456-789"
                              << "628123456789"
                              << "";
    QTest::newRow("ID, 00") << "ID"
                            << "0062 812 3456 789"
                            << "628123456789"
                            << "";
    QTest::newRow("ID, fullwidth digits") << "ID" << QStringLiteral("０８１２ 3456 789") << "628123456789"
                                          << "";
    QTest::newRow("GB, London") << "GB"
                                << "020 7946 0958"
                                << "442079460958"
                                << "";
    QTest::newRow("GB, plus") << "GB"
                              << "+44 20 7946 0958"
                              << "442079460958"
                              << "";
    // Italy's leading 0 belongs to the number, unlike Indonesia's.
    QTest::newRow("IT, Rome") << "IT"
                              << "06 1234 5678"
                              << "390612345678"
                              << "";
    QTest::newRow("IT, Rome abroad") << "ID"
                                     << "390612345678"
                                     << "390612345678"
                                     << "";
    QTest::newRow("US, local") << "US"
                               << "1 202 555 0143"
                               << "12025550143"
                               << "";
    QTest::newRow("DE, mobile") << "DE"
                                << "0151 23456789"
                                << "4915123456789"
                                << "";
    // Valid both ways as different numbers of the default country: the mobile one, when only one
    // is (+49 151… is; +49 491… is a fixed line of Leer).
    QTest::newRow("DE, both ways at home, one a mobile") << "DE"
                                                         << "4915123456789"
                                                         << "4915123456789"
                                                         << "";
    // +62 812345678, a short mobile number, or +62 62812345678, a fixed line of Aceh.
    QTest::newRow("ID, both ways at home, one a mobile") << "ID"
                                                         << "62812345678"
                                                         << "62812345678"
                                                         << "";
    // Both fixed lines: nothing tells them apart, so the operator does.
    QTest::newRow("ID, both ways at home, neither a mobile") << "ID"
                                                             << "62215551234"
                                                             << "62215551234|6262215551234"
                                                             << "";
    // Valid both ways as different numbers: neither is taken on its own.
    QTest::newRow("US, both ways") << "US"
                                   << "(201) 555-0123"
                                   << "2015550123|12015550123"
                                   << "";
    // Excel drops the leading 0 of a number typed into a number cell: 0812-3456-7890 is kept as
    // 81234567890, also a valid Japanese number; 0821… likewise a Korean one.
    QTest::newRow("ID, a dropped 0, also Japan's") << "ID"
                                                   << "81234567890"
                                                   << "81234567890|6281234567890"
                                                   << "";
    QTest::newRow("ID, a dropped 0, also Korea's") << "ID"
                                                   << "82112345678"
                                                   << "82112345678|6282112345678"
                                                   << "";
    // The same number both ways: that number.
    QTest::newRow("ID, its own code") << "ID"
                                      << "628123456789"
                                      << "628123456789"
                                      << "";
    // A national 0 in brackets after the country code is no part of the number.
    QTest::newRow("+62 (0)812") << "US"
                                << "+62 (0)812 0000 0091"
                                << "6281200000091"
                                << "";
    QTest::newRow("+49 (0)171") << "ID"
                                << "+49 (0)171 1234567"
                                << "491711234567"
                                << "";
    QTest::newRow("+44 (0)7911") << "ID"
                                 << "+44 (0)7911 123456"
                                 << "447911123456"
                                 << "";
    QTest::newRow("00 and a bracketed 0") << "ID"
                                          << "0049 (0)171 1234567"
                                          << "491711234567"
                                          << "";
    // Possible, but not in the library's data: sent, with a warning.
    QTest::newRow("GB, unknown range") << "GB"
                                       << "07700 900123"
                                       << "447700900123"
                                       << "does not know";
    QTest::newRow("ID, unknown range") << "ID"
                                       << "6299912345678"
                                       << "6299912345678"
                                       << "does not know";
    QTest::newRow("letters") << "ID"
                             << "Budi"
                             << ""
                             << "";
    QTest::newRow("digits and letters") << "ID"
                                        << "0812 CALL ME"
                                        << ""
                                        << "";
    QTest::newRow("too short") << "ID"
                               << "62812"
                               << ""
                               << "";
    QTest::newRow("too short, plus") << "ID"
                                     << "+62 812"
                                     << ""
                                     << "";
    QTest::newRow("too long") << "ID"
                              << "12345678901234567890"
                              << ""
                              << "";
    QTest::newRow("local without a country") << ""
                                             << "0812-3456-789"
                                             << ""
                                             << "";
    QTest::newRow("a plus inside") << "ID"
                                   << "0812+3456789"
                                   << ""
                                   << "";
    QTest::newRow("only formatting") << "ID"
                                     << " - ( ) "
                                     << ""
                                     << "";
}

void TestRecipients::readsNumbers()
{
    QFETCH(QString, country);
    QFETCH(QString, entry);
    QFETCH(QString, digits);
    QFETCH(QString, warning);
    const PhoneReading reading = readPhoneNumber(entry, country);
    const QString twoWays = reading.abroad.isEmpty() ? QString() : reading.abroad + QLatin1Char('|') + reading.home;
    QCOMPARE(reading.unsettled() ? twoWays : reading.digits, digits);
    QCOMPARE(reading.refused(), digits.isEmpty());
    if (reading.refused())
        QVERIFY(reading.warning.isEmpty());
    if (warning.isEmpty())
        QCOMPARE(reading.warning, QString());
    else
        QVERIFY2(reading.warning.contains(warning), qPrintable(reading.warning));
}

void TestRecipients::tellsColumnsApart_data()
{
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("header names the phone")
        << QVector<QStringList>{{"Nama", "No. HP", "Kota"},
                                {"Budi", "0812-3456-789", "Bandung"},
                                {"Sari", "+62 813 1111 2222", "Medan"}}
        << QStringList{"Nama", "No. HP", "Kota"} << QStringList{"628123456789", "6281311112222"}
        << QStringList{"Budi", "Sari"};
    QTest::newRow("header names WhatsApp, name column by its header")
        << QVector<QStringList>{{"Kota", "WhatsApp", "Name"}, {"Bandung", "0812-3456-789", "Budi"}}
        << QStringList{"Kota", "WhatsApp", "Name"} << QStringList{"628123456789"} << QStringList{"Budi"};
    // No header names a phone: the column whose cells read as numbers.
    QTest::newRow("number column by its cells")
        << QVector<QStringList>{{"Pelanggan", "Kontak"}, {"Budi", "0812-3456-789"}, {"Sari", "081311112222"}}
        << QStringList{"Pelanggan", "Kontak"} << QStringList{"628123456789", "6281311112222"}
        << QStringList{"Budi", "Sari"};
    QTest::newRow("no header") << QVector<QStringList>{{"Budi", "0812-3456-789"}, {"Sari", "081311112222"}}
                               << QStringList{} << QStringList{"628123456789", "6281311112222"} << QStringList{"", ""};
    QTest::newRow("one column, no header")
        << QVector<QStringList>{{"6281234567890"}, {"0812-3456-789"}} << QStringList{}
        << QStringList{"6281234567890", "628123456789"} << QStringList{"", ""};
    // The known words inside a longer header, after a column of codes that could be numbers.
    QTest::newRow("No. WhatsApp") << QVector<QStringList>{{"Kode", "No. WhatsApp"}, {"1234567", "0812-3456-789"}}
                                  << QStringList{"Kode", "No. WhatsApp"} << QStringList{"628123456789"}
                                  << QStringList{""};
    QTest::newRow("Nomor WhatsApp") << QVector<QStringList>{{"Kode", "Nomor WhatsApp"}, {"1234567", "0812-3456-789"}}
                                    << QStringList{"Kode", "Nomor WhatsApp"} << QStringList{"628123456789"}
                                    << QStringList{""};
    // Two columns named like a number's: the one whose cells are phone numbers.
    QTest::newRow("Nomor Pelanggan before No HP")
        << QVector<QStringList>{{"Nomor Pelanggan", "Nama", "No HP"},
                                {"1000234", "Budi", "0812-3456-789"},
                                {"1000235", "Sari", "0813 1111 2222"}}
        << QStringList{"Nomor Pelanggan", "Nama", "No HP"} << QStringList{"628123456789", "6281311112222"}
        << QStringList{"Budi", "Sari"};
    // No word names it: the column of valid numbers, not an earlier one of ids or amounts.
    QTest::newRow("ids and amounts before the numbers")
        << QVector<QStringList>{{"Kode", "Tagihan", "Kontak"},
                                {"1234567", "15000000", "0812-3456-789"},
                                {"1234568", "250000000", "0813 1111 2222"}}
        << QStringList{"Kode", "Tagihan", "Kontak"} << QStringList{"628123456789", "6281311112222"}
        << QStringList{"", ""};
    // A first row that is a person without a number is data, not a header.
    QTest::newRow("no header, the first number blank")
        << QVector<QStringList>{{"Budi", ""}, {"Sari", "081311112222"}, {"Adi", "0857 1234 5678"}} << QStringList{}
        << QStringList{"6281311112222", "6285712345678"} << QStringList{"", ""};
    // A row without a number is no entry; one that is no number stays, refused.
    QTest::newRow("blank and refused cells")
        << QVector<QStringList>{{"Name", "Phone"}, {"Budi", ""}, {"Sari", "tanya dulu"}, {"Adi", "0812-3456-789"}}
        << QStringList{"Name", "Phone"} << QStringList{"", "628123456789"} << QStringList{"Sari", "Adi"};
}

void TestRecipients::tellsColumnsApart()
{
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, names);
    const RecipientList list = recipientsOfTable(rows, QStringLiteral("ID"));
    QCOMPARE(list.headers, headers);
    QStringList gotNumbers;
    QStringList gotNames;
    for (const Recipient &entry : list.entries) {
        gotNumbers << entry.phone.digits;
        gotNames << entry.name;
        QCOMPARE(entry.fields.isEmpty(), headers.isEmpty());
    }
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(gotNames, names);
}

void TestRecipients::theListSettlesTwoWayNumbers_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("numbers"); // "?" for an entry left to the operator
    QTest::addColumn<QString>("told"); // a part of the load's message

    // Three quarters and more of the settled entries are Indonesian: the dropped zeros are too.
    QTest::newRow("an Indonesian list with dropped zeros")
        << QStringList{"0812-1111-2222", "+62 813 1111 3333", "6285712345678", "81234567890", "82112345678"}
        << QStringList{"6281211112222", "6281311113333", "6285712345678", "6281234567890", "6282112345678"}
        << "5 numbers loaded.";
    // A Japanese list: its numbers are Japan's.
    QTest::newRow("a Japanese list") << QStringList{"+81 3 1234 5678", "+81 3 1234 5679", "+81 3 1234 5670",
                                                    "81234567890"}
                                     << QStringList{"81312345678", "81312345679", "81312345670", "81234567890"}
                                     << "4 numbers loaded; 4 go abroad: 4 to Japan (+81).";
    // Two readings at home are two numbers of the list's own country: its count cannot choose.
    // The mobile one is taken; two fixed lines are left to the operator.
    QTest::newRow("an Indonesian list with its own code before short numbers")
        << QStringList{"0812-1111-2222", "+62 813 1111 3333", "6285712345678",
                       "62812345678",    "62215551234",       "0813 2222 4444"}
        << QStringList{"6281211112222", "6281311113333", "6285712345678", "62812345678", "?", "6281322224444"}
        << "6 numbers loaded; 1 reads as two different numbers, and Send Message asks which (see the list).";
    // Half and half: the list says nothing, so the operator is asked; never abroad on a guess.
    QTest::newRow("a list that settles nothing")
        << QStringList{"81234567890", "82112345678", "+81 3 1234 5678", "0812-1111-2222"}
        << QStringList{"?", "?", "81312345678", "6281211112222"}
        << "2 read as two different numbers, and Send Message asks which (see the list)";
}

void TestRecipients::theListSettlesTwoWayNumbers()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, numbers);
    QFETCH(QString, told);
    const RecipientList list = recipientsOfLines(lines, QStringLiteral("ID"));
    QStringList got;
    for (const Recipient &entry : list.entries)
        got << (entry.phone.unsettled() ? QStringLiteral("?") : entry.phone.digits);
    QCOMPARE(got, numbers);
    QVERIFY2(list.summary().contains(told), qPrintable(list.summary()));
}

// An Indonesian list on a system whose region is the United States: the load offers to read
// its numbers without a country code as Indonesia's; so read, they are.
void TestRecipients::aListOfAnotherCountryIsNoticed()
{
    const QStringList lines{"+62 812 1111 2222", "+62 813 1111 3333", "+62 857 1234 5678", "0812-3456-7890",
                            "8123456789"};
    const RecipientList asUs = recipientsOfLines(lines, QStringLiteral("US"));
    QCOMPARE(asUs.suggestedCountry, QStringLiteral("ID"));
    const RecipientList asId = recipientsOfLines(lines, asUs.suggestedCountry);
    QCOMPARE(asId.suggestedCountry, QString());
    QStringList numbers;
    for (const Recipient &entry : asId.entries)
        numbers << entry.phone.digits;
    QCOMPARE(numbers,
             (QStringList{"6281211112222", "6281311113333", "6285712345678", "6281234567890", "628123456789"}));
    // A list of the default country's own numbers asks nothing.
    QCOMPARE(recipientsOfLines(lines, QStringLiteral("ID")).suggestedCountry, QString());
}

// Numbers read ahead of their table (a workbook's shared strings, beside its sheet) make the same
// list as numbers read in place: each is found by the entry as written, blanks around it trimmed;
// a read-ahead stopped before its end leaves the rest to be read in place.
void TestRecipients::numbersReadAheadReadAsInPlace()
{
    const QVector<QStringList> rows{{"Nama", "No HP"},       {"Budi", " 0812-3456-789 "},
                                    {"Sari", "81234567890"}, {"Adi", "+62 (0)812 0000 0091"},
                                    {"Eko", "12"},           {"Dewi", "0813 1111 2222"}};
    QStringList texts;
    for (const QStringList &row : rows)
        texts += row;
    const auto shown = [](const RecipientList &list) {
        QStringList entries{list.summary()};
        for (const Recipient &entry : list.entries)
            entries << QStringList{entry.written, entry.phone.digits, entry.phone.region, entry.phone.refusal,
                                   entry.phone.abroad}
                           .join(QLatin1Char('|'));
        return entries;
    };
    const QString country = QStringLiteral("ID");
    const QStringList inPlace = shown(recipientsOfTable(rows, country));
    const std::atomic<bool> going{false};
    const ReadAhead whole = readAhead(texts, country, going);
    QCOMPARE(whole.size(), 4); // the names and "12" are no numbers
    QCOMPARE(shown(recipientsOfTable(rows, country, whole)), inPlace);
    const std::atomic<bool> stopped{true};
    QVERIFY(readAhead(texts, country, stopped).isEmpty());
    ReadAhead part = whole;
    part.remove(QStringLiteral("81234567890"));
    QCOMPARE(shown(recipientsOfTable(rows, country, part)), inPlace);
}

void TestRecipients::mergesDuplicates()
{
    const QVector<QStringList> rows{
        {"Nama", "HP"},       {"Budi", "0812 3456 789"}, {"Budi lagi", "+62 812-3456-789"}, {"Sari", "abc"},
        {"Sari lagi", "abc"}, {"Adi", "628123456789"},   {"Dewi", "0813 1111 2222"}};
    const RecipientList list = recipientsOfTable(rows, QStringLiteral("ID"));
    QCOMPARE(list.entries.size(), 4);
    QCOMPARE(list.entries[0].name, QStringLiteral("Budi")); // the first one's fields are kept
    QCOMPARE(list.entries[0].written, QStringLiteral("0812 3456 789"));
    QCOMPARE(list.duplicates, 2);
    QCOMPARE(list.refused, 2); // refused entries are never merged: each stays visible
    QCOMPARE(list.summary(), QStringLiteral("2 numbers loaded; 2 duplicates merged; 2 refused (see the list)."));
}

void TestRecipients::groupAddsOnlyNewNumbers()
{
    RecipientList list = recipientsOfLines({"0812-3456-789", "6281311112222"}, QStringLiteral("ID"));
    // A group's member line: numbers as WhatsApp writes them, names, blanks, other scripts.
    const RecipientList members = recipientsOfLines(
        {"+62 812-3456-789", "You", QStringLiteral("Анна"), "", "+62 857-1234-5678", "+62 857-1234-5678"},
        QStringLiteral("ID"));
    QCOMPARE(appendNewNumbers(list, members), 1);
    QStringList numbers;
    for (const Recipient &entry : list.entries)
        numbers << entry.phone.digits;
    QCOMPARE(numbers, (QStringList{"628123456789", "6281311112222", "6285712345678"}));

    // An entry not settled yet may turn out to be either of its numbers: a member equal to one of
    // them is no new number, whichever way it is settled later.
    RecipientList twoWays = recipientsOfLines({"81234567890"}, QStringLiteral("ID"));
    QVERIFY(twoWays.entries[0].phone.unsettled());
    const RecipientList readings = recipientsOfLines({"+62 812-3456-7890", "+81 23-456-7890"}, QStringLiteral("ID"));
    QCOMPARE(appendNewNumbers(twoWays, readings), 0);
}

// The default country changed after a list was loaded: what the old one read is read again.
void TestRecipients::aNewCountryReadsTheListAgain_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("before"); // the digits read with the United States
    QTest::addColumn<QString>("after"); // read again with Indonesia; "?" for two ways
    QTest::addColumn<bool>("changed");
    QTest::addRow("a local number of the old country") << "(202) 555-0123"
                                                       << "12025550123"
                                                       << "622025550123" << true;
    QTest::addRow("refused by the old country, valid in the new") << "0812-3456-789"
                                                                  << ""
                                                                  << "628123456789" << true;
    QTest::addRow("with a country code: as it was") << "+62 812-3456-789"
                                                    << "628123456789"
                                                    << "628123456789" << false;
    QTest::addRow("00 and a country code: as it was") << "00 1 202 555 0123"
                                                      << "12025550123"
                                                      << "12025550123" << false;
}

void TestRecipients::aNewCountryReadsTheListAgain()
{
    QFETCH(QString, written);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, changed);
    QVector<Recipient> people = recipientsOfLines({written}, QStringLiteral("US")).entries;
    QCOMPARE(people[0].phone.digits, before);
    QCOMPARE(readAgainWithCountry(people, QStringLiteral("US"), QStringLiteral("ID")).size(), changed ? 1 : 0);
    QCOMPARE(people[0].phone.digits, after);

    // A list read with a country of its own (asked at its load) keeps it.
    QVector<Recipient> japanese = recipientsOfLines({"03-1234-5678"}, QStringLiteral("JP")).entries;
    QCOMPARE(readAgainWithCountry(japanese, QStringLiteral("US"), QStringLiteral("ID")), QList<int>{});
    QCOMPARE(japanese[0].phone.digits, QStringLiteral("81312345678"));
}

void TestRecipients::fillsPlaceholders_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("filled");
    const QStringList headers{"Nama", " Kota ", "HP"};
    QTest::newRow("none") << "Halo semua"
                          << "Halo semua";
    QTest::newRow("a field") << "Halo {Nama}!"
                             << "Halo Budi!";
    QTest::newRow("case and blanks") << "Halo { nama }, di {KOTA}"
                                     << "Halo Budi, di Bandung";
    QTest::newRow("the same twice") << "{Nama} {Nama}"
                                    << "Budi Budi";
    QTest::newRow("braces written") << "{{Nama}} is {Nama}; }} {{"
                                    << "{Nama} is Budi; } {";
    QTest::newRow("a lone brace") << "a { b"
                                  << "a { b";
    QTest::newRow("a lone closing brace") << "a } b"
                                          << "a } b";
    QTest::newRow("a brace inside") << "{Na{Nama}"
                                    << "{NaBudi";
}

void TestRecipients::fillsPlaceholders()
{
    QFETCH(QString, message);
    QFETCH(QString, filled);
    const QStringList headers{"Nama", " Kota ", "HP"};
    const QStringList fields{"Budi", "Bandung", "0812"};
    const MessageTemplate text(message);
    QVERIFY(text.unknownNames(headers).isEmpty());
    QVERIFY(text.hasValuesIn(headers, fields));
    QCOMPARE(text.filledWith(headers, fields), filled);
}

void TestRecipients::findsUnknownAndMissing()
{
    const QStringList headers{"Nama", "HP"};
    const MessageTemplate text(QStringLiteral("Halo {Nama}, {Kota} {kota} {Alamat}"));
    QCOMPARE(text.unknownNames(headers), (QStringList{"Kota", "Alamat"}));
    QCOMPARE(text.unknownNames({"nama", "kota", "alamat"}), QStringList());
    // No header at all: every placeholder is unknown.
    QCOMPARE(MessageTemplate(QStringLiteral("Halo {Nama}")).unknownNames({}), QStringList{"Nama"});

    const MessageTemplate greeting(QStringLiteral("Halo {Nama}!"));
    QVERIFY(!greeting.hasValuesIn(headers, {"  ", "0812"}));
    QVERIFY(!greeting.hasValuesIn(headers, {})); // a member added from a group has no fields
    // Sent with the field empty: no placeholder is left in what goes out.
    QCOMPARE(greeting.filledWith(headers, {}), QStringLiteral("Halo !"));
}

QTEST_GUILESS_MAIN(TestRecipients)
#include "test_recipients.moc"
