// Choices in the message ({Hello|Hi}): how they read, what they refuse, and how a person's
// choice is drawn, kept and counted.
#include "app/recipients/MessageTemplate.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {

const QStringList kHeaders{"Nama", "Kota", "Catatan"};
// A field's value that looks like a choice and a placeholder.
const QStringList kFields{"Budi", "Bandung", "{Hi|Hello} {Nama} \\| }"};

QString filled(const MessageTemplate &message)
{
    return message.filledWith(kHeaders, kFields);
}

} // namespace

class TestMessageVariants : public QObject {
    Q_OBJECT

private slots:
    // A message without a | reads as it always did, whatever its braces and backslashes.
    void aMessageWithoutABarIsUnchanged_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a field") << "Halo {Nama}!"
                                 << "Halo Budi!";
        QTest::addRow("a lone brace") << "a { b"
                                      << "a { b";
        QTest::addRow("a lone closing brace") << "a } b {"
                                              << "a } b {";
        QTest::addRow("a brace inside") << "{Na{Nama}"
                                        << "{NaBudi";
        QTest::addRow("braces written") << "{{Nama}} }} {{"
                                        << "{Nama} } {";
        QTest::addRow("a backslash before a brace") << "\\{Nama} \\}"
                                                    << "\\Budi \\}";
        QTest::addRow("braces around a field") << "{Hi {Nama}}"
                                               << "{Hi Budi}";
    }
    void aMessageWithoutABarIsUnchanged()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const MessageTemplate text(message);
        QCOMPARE(text.problem(), QString());
        QVERIFY(!text.hasVariants());
        QCOMPARE(text.textCount(), 1);
        QCOMPARE(filled(text), expected);
        QCOMPARE(filled(text.chosen(VariantChoice())), expected);
    }

    // What each choice makes. Groups are numbered in the order their closing braces come.
    void readsChoices_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVector<int>>("choice");
        QTest::addColumn<QString>("expected");
        QTest::addRow("one group") << "{Hello|Hi|Good morning} {Nama}" << QVector<int>{1} << "Hi Budi";
        QTest::addRow("the last part") << "{Hello|Hi|Good morning} {Nama}" << QVector<int>{2} << "Good morning Budi";
        QTest::addRow("two groups") << "{Hello|Hi} {Nama}, {see you|bye}" << QVector<int>{0, 1} << "Hello Budi, bye";
        const QString nested = QStringLiteral("{Hi {Nama}|Hello|{Good morning|Good day}}!");
        QTest::addRow("nested: a field in a part") << nested << QVector<int>{0, 0} << "Hi Budi!";
        QTest::addRow("nested: a plain part") << nested << QVector<int>{0, 1} << "Hello!";
        QTest::addRow("nested: the inner group") << nested << QVector<int>{1, 2} << "Good day!";
        QTest::addRow("a field, blanks and case") << "{Halo { nama }|Hi}" << QVector<int>{0} << "Halo Budi";
        QTest::addRow("}} closes two groups") << "{Hi|Hello {Nama}}" << QVector<int>{1} << "Hello Budi";
        QTest::addRow("{{ inside opens two") << "{a|{{b|c}|d}}" << QVector<int>{1, 0, 1} << "c";
        QTest::addRow("{{ and }} outside write braces") << "{{Nama}} {a|b} }}" << QVector<int>{1} << "{Nama} b }";
        QTest::addRow("escapes") << "\\{no field\\} {a\\|b|c\\}} \\|" << QVector<int>{0} << "{no field} a|b |";
        QTest::addRow("an escaped brace inside a part") << "{x \\{y\\}|z}" << QVector<int>{0} << "x {y}";
        QTest::addRow("other backslashes are text")
            << "C:\\temp\\n \\\\ {a|b}" << QVector<int>{0} << "C:\\temp\\n \\\\ a";
        QTest::addRow("an empty part") << "{Hi |}{Nama}" << QVector<int>{1} << "Budi";
        QTest::addRow("an empty part, the other") << "{Hi |}{Nama}" << QVector<int>{0} << "Hi Budi";
        QTest::addRow("a bar outside braces is text") << "Promo | {Nama}" << QVector<int>{} << "Promo | Budi";
        QTest::addRow("a field's value is never read")
            << "{Note|Catatan}: {Catatan}" << QVector<int>{1} << "Catatan: {Hi|Hello} {Nama} \\| }";
        QTest::addRow("a choice kept from another message: the first part")
            << "{a|b} {c|d}" << QVector<int>{7} << "a c";
        QTest::addRow("across lines") << "{Halo|Hai} {Nama},\n{Salam|Terima kasih}" << QVector<int>{1, 1}
                                      << "Hai Budi,\nTerima kasih";
    }
    void readsChoices()
    {
        QFETCH(QString, message);
        QFETCH(QVector<int>, choice);
        QFETCH(QString, expected);
        const MessageTemplate text(message);
        QCOMPARE(text.problem(), QString());
        const MessageTemplate mine = text.chosen({choice});
        QVERIFY(!mine.hasVariants());
        QCOMPARE(mine.textCount(), 1);
        QCOMPARE(filled(mine), expected);
        // The choice made is a plain message: reading it again chooses nothing more.
        QCOMPARE(filled(mine.chosen(VariantChoice())), expected);
    }

    // A message that cannot be read names the place, as the operator counts characters.
    void refusesUnbalancedBraces_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("named"); // a part of the problem
        QTest::addRow("a group never closed") << "{Hello|Hi there"
                                              << "a { at character 1 (\"{Hello|Hi…\") that is never closed";
        QTest::addRow("never closed, later on") << "Selamat pagi {Nama}, {Hello|Hi"
                                                << "a { at character 22 (\"…{Nama}, {Hello|Hi\") that is never closed";
        QTest::addRow("the inner group closed, the outer not")
            << "{a|{b|c} and more"
            << "a { at character 1 (\"{a|{b|c} …\") that is never closed";
        QTest::addRow("the innermost is named") << "{a|{b|c"
                                                << "a { at character 4 (";
        QTest::addRow("a } that closes nothing") << "{Hi|Hello}} there"
                                                 << "a } at character 11 (\"…i|Hello}} there\") that closes no {";
        QTest::addRow("{{ outside braces writes a brace")
            << "{{Good|Day}|Hello}"
            << "a } at character 11 (\"…Good|Day}|Hello}\") that closes no {. Write \\} "
               "for a brace that is only text. Outside braces, {{ writes one { as text.";
        QTest::addRow("an escaped backslash is two") << "\\\\{a|b}"
                                                     << "a } at character 7";
        QTest::addRow("braces around braces without a |")
            << "{Hi {Nama}} {a|b}"
            << "braces at character 1 (\"{Hi {Nama…\") hold other braces but no |";
        QTest::addRow("emoji count as one")
            << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 {a|b") << "a { at character 4 (";
        QTest::addRow("an accent counts with its letter")
            << QString::fromUtf8("e\xCC\x81 {a|b") << "a { at character 3 (";
        QTest::addRow("a line break shows as a blank") << "Hi\n{a|b"
                                                       << "(\"Hi {a|b\")";
        QTest::addRow("a lone brace beside a bar") << "nasi | mie :-}"
                                                   << "a } at character 14";
    }
    void refusesUnbalancedBraces()
    {
        QFETCH(QString, message);
        QFETCH(QString, named);
        const MessageTemplate text(message);
        QVERIFY2(text.problem().startsWith(QStringLiteral("The message")), qPrintable(text.problem()));
        QVERIFY2(text.problem().contains(named), qPrintable(text.problem()));
        // Refused, it offers no choice and reads as a message without any would.
        QVERIFY(!text.hasVariants());
        QCOMPARE(text.textCount(), 1);
    }

    // Every placeholder of every part counts before a run: any of them may be chosen. A
    // person's own choice asks only for its own.
    void placeholdersOfEveryPart()
    {
        const MessageTemplate text(QStringLiteral("{Hi {Nama}|Hello {Alamat}|Hey}"));
        QVERIFY(text.hasPlaceholders());
        QCOMPARE(text.unknownNames(kHeaders), QStringList{"Alamat"});
        const QStringList noName{"", "Bandung"};
        QVERIFY(!text.hasValuesIn(kHeaders, noName));
        QVERIFY(!text.chosen({{0}}).hasValuesIn(kHeaders, noName));
        QVERIFY(text.chosen({{2}}).hasValuesIn(kHeaders, noName));
        QVERIFY(!text.chosen({{2}}).hasPlaceholders());
        // Not chosen yet: the first part of each.
        QCOMPARE(filled(text), QStringLiteral("Hi Budi"));
        QCOMPARE(text.filledWith(text.columnsIn(kHeaders), kFields), QStringLiteral("Hi Budi"));
    }

    void blankOnlyWhenEveryPartIs_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("blank");
        QTest::addRow("blank parts") << " { | } " << true;
        QTest::addRow("one part with text") << "{Hi|}" << false;
        QTest::addRow("a field in a part") << "{ |{Nama}}" << false;
    }
    void blankOnlyWhenEveryPartIs()
    {
        QFETCH(QString, message);
        QFETCH(bool, blank);
        QCOMPARE(MessageTemplate(message).isBlank(), blank);
    }

    void countsTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("upTo");
        QTest::addColumn<int>("count");
        QTest::addRow("no choice") << "Halo {Nama}" << 1000 << 1;
        QTest::addRow("groups multiply") << "{a|b} {c|d|e}" << 1000 << 6;
        QTest::addRow("nested parts add") << "{Hi {Nama}|Hello|{Good morning|Good day}}" << 1000 << 4;
        QTest::addRow("an empty part counts") << "{Hi|}" << 1000 << 2;
        QTest::addRow("a part written twice counts once") << "{Hi|Hello|Hi}" << 1000 << 2;
        QTest::addRow("alike with the same inner group") << "{x {a|b}|x {a|b}}" << 1000 << 2;
        QTest::addRow("the same field, another case") << "{x {Nama}|x { NAMA }}" << 1000 << 1;
        QTest::addRow("another field is another text") << "{x {Nama}|x {Kota}}" << 1000 << 2;
        QTest::addRow("up to the limit") << QStringLiteral("{a|b}").repeated(10) << 1024 << 1024;
        QTest::addRow("past the limit") << QStringLiteral("{a|b}").repeated(10) << 1000 << 1001;
        QTest::addRow("past the limit in a part") << "{x|" + QStringLiteral("{a|b}").repeated(11) + "}" << 1000 << 1001;
        // 2^200 would overflow any counter: the count stops at the limit.
        QTest::addRow("astronomically many") << QStringLiteral("{a|b}").repeated(200) << 1000 << 1001;
    }
    void countsTexts()
    {
        QFETCH(QString, message);
        QFETCH(int, upTo);
        QFETCH(int, count);
        const MessageTemplate text(message);
        QCOMPARE(text.problem(), QString());
        QCOMPARE(text.textCount(upTo), count);
    }

    // The run draws each person's choice once and keeps it as numbers: the same seed draws the
    // same, and the kept numbers make the same text again.
    void aChoiceIsReproducible()
    {
        const MessageTemplate text(QStringLiteral("{Hi {Nama}|Hello|{Good morning|Good day}}, {a|b|c}"));
        QRandomGenerator first(43);
        QRandomGenerator again(43);
        QList<VariantChoice> drawn;
        for (int person = 0; person < 20; ++person) {
            const VariantChoice choice = text.chooseVariant(first);
            QCOMPARE(choice, text.chooseVariant(again));
            QCOMPARE(choice.parts.size(), 3);
            drawn << choice;
        }
        QVERIFY2(drawn.count(drawn.first()) < drawn.size(), "twenty draws all alike");
        const VariantChoice kept{drawn.last().parts};
        QCOMPARE(
            filled(MessageTemplate(QStringLiteral("{Hi {Nama}|Hello|{Good morning|Good day}}, {a|b|c}")).chosen(kept)),
            filled(text.chosen(drawn.last())));
        QCOMPARE(MessageTemplate(QStringLiteral("Halo {Nama}")).chooseVariant(first), VariantChoice());
    }

    void everyTextIsReachable_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("two groups") << "{a|b}{c|d|e}" << QStringList{"ac", "ad", "ae", "bc", "bd", "be"};
        QTest::addRow("nested") << "{Hi {Nama}|Hello|{Good morning|Good day}}"
                                << QStringList{"Hi Budi", "Hello", "Good morning", "Good day"};
        QTest::addRow("an empty part") << "{Hi |}{Nama}" << QStringList{"Hi Budi", "Budi"};
    }
    void everyTextIsReachable()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, texts);
        const MessageTemplate text(message);
        QCOMPARE(text.textCount(), texts.size());
        QRandomGenerator random(7);
        QSet<QString> seen;
        for (int person = 0; person < 400; ++person)
            seen.insert(filled(text.chosen(text.chooseVariant(random))));
        QCOMPARE(seen, QSet<QString>(texts.begin(), texts.end()));
    }

    // Groups nest as deep as a message is long, and many groups follow each other: reading,
    // choosing and counting them needs no deep recursion.
    void deepAndManyGroups()
    {
        const int depth = MessageTemplate::kLongestMessage / 4;
        const MessageTemplate deep(QStringLiteral("{a|").repeated(depth) + QLatin1Char('b')
                                   + QStringLiteral("}").repeated(depth));
        QCOMPARE(deep.problem(), QString());
        QCOMPARE(deep.textCount(), 1001);
        QCOMPARE(deep.textCount(depth + 1), depth + 1);
        QCOMPARE(filled(deep.chosen({QVector<int>(depth, 1)})), QStringLiteral("b"));

        const MessageTemplate many(QStringLiteral("{a|b}").repeated(MessageTemplate::kLongestMessage / 5));
        QRandomGenerator random(1);
        QCOMPARE(filled(many.chosen(many.chooseVariant(random))).size(), MessageTemplate::kLongestMessage / 5);
    }
};

QTEST_GUILESS_MAIN(TestMessageVariants)
#include "test_message_variants.moc"
