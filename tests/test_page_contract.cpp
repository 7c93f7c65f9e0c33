#include "app/PageContractFile.h"
#include "automation/page/PageContract.h"
#include "automation/page/Restriction.h"

#include <QtTest>

class TestPageContract : public QObject {
    Q_OBJECT

private slots:
    void percentEncode_data()
    { // clang-format off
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

    // Every element has locators, the old page's first.
    void builtInContractListsTheOldPageFirst()
    {
        const page::Contract &contract = page::builtInContract();
        QCOMPARE(contract.sendControl.locators.front().value, page::kSendControl.value);
        QCOMPARE(contract.sendControl.locators.front().up, 1);
        QCOMPARE(contract.attachControl.locators.front().value, page::kAttachControl.value);
        QCOMPARE(contract.attachControl.locators.front().up, 2);
        QCOMPARE(contract.fileInput.locators.front().value, page::kFileInput.value);
        QCOMPARE(contract.attachmentSendControl.locators.front().value, page::kAttachmentSendControl.value);
        QCOMPARE(contract.pacingProbe.locators.front().value, page::kPacingProbe.value);
        QVERIFY(contract.groupHeader.locators.front().by == page::By::ClassName);
        QCOMPARE(contract.groupHeader.locators.front().value, page::kGroupHeader.value);
        QCOMPARE(contract.sendControl.locators.size(), size_t(2));
        QCOMPARE(contract.sendControl.name, std::string("send control"));
        // The outgoing messages and their ticks in the 2023-24 form first, then today's.
        QCOMPARE(contract.outgoingMessage.locators.front().value, std::string("#main div.message-out"));
        QCOMPARE(contract.messageSent.locators.front().value, std::string("span[data-icon='msg-check']"));
        QCOMPARE(contract.messageSent.locators.back().texts, std::vector<std::string>{"wds-ic-delivered"});
        for (const page::Control *control :
             {&contract.reachOutTimelock, &contract.outgoingMessage, &contract.messageText, &contract.messagePending,
              &contract.messageSent, &contract.messageDelivered, &contract.messageRead})
            QVERIFY2(control->locators.size() >= 2, control->name.c_str());
        QCOMPARE(contract.statusIcon().locators.size(),
                 contract.messagePending.locators.size() + contract.messageSent.locators.size()
                     + contract.messageDelivered.locators.size() + contract.messageRead.locators.size());
    }

    // An override replaces the elements it names and keeps the others.
    void overrideReplacesWhatItNames()
    {
        const page::Contract changed = page::withOverride(page::builtInContract(), R"json({
              "about": "for the 2027 page",
              "sendControl": [{"css": "b.send", "up": 2, "texts": ["Send", "Kirim"]}],
              "messageRead": [{"css": "i.tick", "colors": ["rgb(0, 123, 252)"]}],
              "notOnWhatsAppDialog": [{"css": "div[role='dialog']",
                                       "words": ["Phone number shared via url is invalid", "URL inv\u00e1lido"]}]})json",
                                                          "page-contract.json");
        // A dialog in another language is taught by its words.
        QCOMPARE(changed.notOnWhatsAppDialog.locators[0].words,
                 (std::vector<std::string>{"Phone number shared via url is invalid", "URL inv\u00e1lido"}));
        QCOMPARE(changed.notOnWhatsAppDialog.locators[0].describe(),
                 std::string("css div[role='dialog'] (saying \"Phone number shared via url is invalid\" or \"URL "
                             "inv\u00e1lido\")"));
        QCOMPARE(changed.messageRead.locators[0].colors, std::vector<std::string>{"rgb(0, 123, 252)"});
        QCOMPARE(changed.messageRead.locators[0].describe(), std::string("css i.tick (coloured rgb(0, 123, 252))"));
        QCOMPARE(changed.sendControl.locators.size(), size_t(1));
        QCOMPARE(changed.sendControl.locators[0].value, std::string("b.send"));
        QCOMPARE(changed.sendControl.locators[0].up, 2);
        QCOMPARE(changed.sendControl.locators[0].texts, (std::vector<std::string>{"Send", "Kirim"}));
        QCOMPARE(changed.sendControl.name, std::string("send control"));
        QCOMPARE(changed.attachControl.locators.size(), page::builtInContract().attachControl.locators.size());
    }

    void brokenOverrideIsNamed_data()
    {
        // clang-format off
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::addRow("not JSON: the line of the fault")
            << "{\n  \"sendControl\": [\n    {\"css\": \"a\"},,\n  ]\n}"
            << "f.json, line 3: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal";
        QTest::addRow("cut short") << "{\"sendControl\": [" << "f.json, line 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal";
        QTest::addRow("not an object") << "[]" << "f.json, line 1: it must be a JSON object that names page elements";
        QTest::addRow("an element that does not exist")
            << "{\n\"sendButton\": []}" << "f.json, line 2: there is no page element \"sendButton\"";
        QTest::addRow("no locators") << "{\"sendControl\": []}"
                                     << "f.json, line 1: \"sendControl\": it must be a list of one or more locators";
        QTest::addRow("neither css nor className") << "{\"sendControl\": [{\"up\": 1}]}"
            << "f.json, line 1: \"sendControl\": a locator needs exactly one of \"css\" and \"className\"";
        QTest::addRow("both") << "{\"sendControl\": [{\"css\": \"a\", \"className\": \"b\"}]}"
            << "f.json, line 1: \"sendControl\": a locator needs exactly one of \"css\" and \"className\"";
        QTest::addRow("an empty word, which every dialog would say")
            << "{\"notOnWhatsAppDialog\": [{\"css\": \"a\", \"words\": [\"\"]}]}"
            << "f.json, line 1: \"notOnWhatsAppDialog\": \"words\" must be a list of non-empty texts";
        QTest::addRow("a misspelt key") << "{\"sendControl\": [{\"css\": \"a\", \"upp\": 1}]}"
            << "f.json, line 1: \"sendControl\": a locator has no \"upp\"; it takes css or className, up, nth, contains, texts, words, colors";
        QTest::addRow("colours that are not texts") << "{\"messageRead\": [{\"css\": \"a\", \"colors\": [5]}]}"
            << "f.json, line 1: \"messageRead\": \"colors\" must be a list of texts";
        QTest::addRow("a negative up") << "{\"sendControl\": [{\"css\": \"a\", \"up\": -1}]}"
            << "f.json, line 1: \"sendControl\": \"up\" must be a whole number, 0 or more";
        QTest::addRow("an empty selector") << "{\"sendControl\": [{\"css\": \"\"}]}"
            << "f.json, line 1: \"sendControl\": \"css\" must be a non-empty text";
        // clang-format on
    }

    void brokenOverrideIsNamed()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        try {
            page::withOverride(page::builtInContract(), json.toStdString(), "f.json");
            QFAIL("the broken contract was taken");
        } catch (const page::ContractFileError &error) {
            QCOMPARE(QString::fromStdString(error.message()), message);
        }
    }

    // The time a restriction's countdown shows, in the forms a page may write it.
    void countdown_data()
    {
        // clang-format off
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("left");
        QTest::addRow("a clock") << "Try again in 23:59:12." << "23 h 59 min";
        QTest::addRow("hours and minutes") << "Try again in 23:05" << "23 h 5 min";
        QTest::addRow("units, short") << "Try again in 23h 59m" << "23 h 59 min";
        QTest::addRow("units, long") << "Try again in 1 day 2 hours" << "1 d 2 h";
        QTest::addRow("Indonesian units") << "Coba lagi dalam 5 jam 30 menit" << "5 h 30 min";
        QTest::addRow("no countdown") << "You can't message new people for now." << "";
        // clang-format on
    }

    void countdown()
    {
        QFETCH(QString, words);
        QFETCH(QString, left);
        QCOMPARE(QString::fromStdString(countdownIn(words.toStdString())), left);
    }

    // The program's own look-up: the first folder that holds a page-contract.json wins; one that
    // cannot be used is named, and the built-in contract is used.
    void contractFileIsFoundAndChecked()
    {
        QTemporaryDir user, program;
        const QStringList folders{user.path(), program.path()};
        QString problem;
        QCOMPARE(loadPageContract(folders, &problem).sendControl.locators.size(), size_t(2));
        QVERIFY(problem.isEmpty());

        writeFile(program.filePath(QStringLiteral("page-contract.json")), R"({"sendControl": [{"css": "b.program"}]})");
        QCOMPARE(loadPageContract(folders, &problem).sendControl.locators[0].value, std::string("b.program"));
        writeFile(user.filePath(QStringLiteral("page-contract.json")), R"({"sendControl": [{"css": "b.user"}]})");
        const page::Contract fromUser = loadPageContract(folders, &problem);
        QCOMPARE(fromUser.sendControl.locators[0].value, std::string("b.user"));
        QVERIFY(problem.isEmpty());
        QVERIFY(QString::fromStdString(fromUser.overrideHint).contains(QDir::toNativeSeparators(user.path())));

        writeFile(user.filePath(QStringLiteral("page-contract.json")), "{\n\"sendControl\": [{\"css\": 5}]\n}");
        const page::Contract fallback = loadPageContract(folders, &problem);
        QCOMPARE(fallback.sendControl.locators.size(), size_t(2));
        QVERIFY2(problem.contains(QDir::toNativeSeparators(user.filePath(QStringLiteral("page-contract.json")))
                                  + QStringLiteral(", line 2: \"sendControl\": \"css\" must be a non-empty text")),
                 qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("built-in")), qPrintable(problem));
    }

private:
    static void writeFile(const QString &path, const char *text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

QTEST_GUILESS_MAIN(TestPageContract)
#include "test_page_contract.moc"
