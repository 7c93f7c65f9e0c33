#include "app/decision/Outgoing.h"
#include "app/records/SendHistory.h"

#include <QtTest>

// The send history on disk: what a later start knows, what it keeps of a file it cannot fully
// read, what a year drops, what makes two messages the same.
class TestSendHistory : public QObject {
    Q_OBJECT

    using State = SendHistory::State;

    static QDateTime at(const char *localTime) { return QDateTime::fromString(QLatin1String(localTime), Qt::ISODate); }
    static QByteArray utc(const char *localTime) { return at(localTime).toUTC().toString(Qt::ISODate).toLatin1(); }
    static QByteArray hello() { return OutgoingMessages::fingerprint(QStringLiteral("Hello"), QByteArray()); }
    // A line as the history writes it.
    static QByteArray line(const char *utcTime, const char *number)
    {
        return QByteArray(utcTime) + '\t' + number + '\t' + hello();
    }
    // What the history says of a number and message, as a failed comparison shows it: "never", or
    // the time in UTC with "sent" or "maybe".
    static QString last(const SendHistory &history, const char *number, const QByteArray &fingerprint = hello())
    {
        const std::optional<SendHistory::Delivery> delivery = history.lastSent(QLatin1String(number), fingerprint);
        if (!delivery)
            return QStringLiteral("never");
        return delivery->at.toUTC().toString(Qt::ISODate)
            + (delivery->state == State::Sent ? QStringLiteral(" sent") : QStringLiteral(" maybe"));
    }
    static QString sent(const char *time) { return QString::fromLatin1(utc(time)) + QStringLiteral(" sent"); }
    static QString maybe(const char *time) { return QString::fromLatin1(utc(time)) + QStringLiteral(" maybe"); }
    static QString historyIn(const QTemporaryDir &runs) { return runs.filePath(QStringLiteral("history.tsv")); }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    static SendHistory open(const QTemporaryDir &runs)
    {
        return SendHistory(runs.path(), QStringLiteral("ID"), at("2026-12-16T09:00:00"));
    }

private slots:
    void aLaterStartKnowsWhatWentOut()
    {
        QTemporaryDir runs;
        const QByteArray other = OutgoingMessages::fingerprint(QStringLiteral("Hello!"), QByteArray());
        {
            SendHistory history = open(runs);
            QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T09:00:00"), State::Sent),
                     QString());
            QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T10:00:00"), State::Sent),
                     QString());
            QCOMPARE(history.record(QStringLiteral("6282\t9"), other, at("2026-12-16T10:30:00"), State::Sent),
                     QString());
            // One number, two messages: each is known on its own.
            QCOMPARE(history.record(QStringLiteral("6284"), other, at("2026-12-16T11:00:00"), State::Sent), QString());
            QCOMPARE(history.record(QStringLiteral("6284"), hello(), at("2026-12-16T11:30:00"), State::MaybeSent),
                     QString());
            QCOMPARE(last(history, "6281"), sent("2026-12-16T10:00:00"));
        }
        const SendHistory later = open(runs);
        QCOMPARE(later.notice(), QString());
        QCOMPARE(last(later, "6281"), sent("2026-12-16T10:00:00"));
        QCOMPARE(last(later, "6281", other), QStringLiteral("never"));
        QCOMPARE(last(later, "6283"), QStringLiteral("never"));
        QCOMPARE(last(later, "6284", other), sent("2026-12-16T11:00:00"));
        QCOMPARE(last(later, "6284"), maybe("2026-12-16T11:30:00"));
        // An entry with a tab in it is still one line, and found again.
        QCOMPARE(last(later, "6282\t9", other), sent("2026-12-16T10:30:00"));
    }

    // Before the click a message is maybe sent, on disk; once it surely went out it is sent.
    // Either way the number got it, whatever a crash cut short.
    void maybeSentThenSent()
    {
        QTemporaryDir runs;
        {
            SendHistory history = open(runs);
            QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T09:00:00"), State::MaybeSent),
                     QString());
            QCOMPARE(last(history, "6281"), maybe("2026-12-16T09:00:00"));
        }
        {
            SendHistory history = open(runs); // after a crash: maybe sent alone still counts
            QCOMPARE(last(history, "6281"), maybe("2026-12-16T09:00:00"));
            QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T09:00:05"), State::Sent),
                     QString());
            // A later maybe (a run cut short) does not take back that it surely went out.
            QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T11:00:00"), State::MaybeSent),
                     QString());
        }
        QCOMPARE(last(open(runs), "6281"), sent("2026-12-16T09:00:05"));
        // A sent line is the three fields every version reads; a maybe one is marked before its fingerprint.
        const QList<QByteArray> lines = contents(historyIn(runs)).split('\n');
        QCOMPARE(lines.value(0), utc("2026-12-16T09:00:00") + "\t6281\tmaybe\t" + hello());
        QCOMPARE(lines.value(1), utc("2026-12-16T09:00:05") + "\t6281\t" + hello());
        // A text that went as its file's caption is marked so, and counts as any message sent.
        QCOMPARE(open(runs).record(QStringLiteral("6282"), hello(), at("2026-12-16T09:01:00"), State::Sent, true),
                 QString());
        QCOMPARE(last(open(runs), "6282"), sent("2026-12-16T09:01:00"));
        QCOMPARE(contents(historyIn(runs)).split('\n').value(3),
                 utc("2026-12-16T09:01:00") + "\t6282\tcaption\t" + hello());
    }

    void linesAreReadHoweverTheFileEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray first = line("2026-12-15T02:00:00Z", "6281");
        const QByteArray second = line("2026-12-16T02:00:00Z", "6282");
        QTest::addRow("LF") << first + '\n' + second + '\n';
        QTest::addRow("CR LF, as an editor saved it") << first + "\r\n" + second + "\r\n";
        QTest::addRow("CR LF with a byte order mark") << "\xEF\xBB\xBF" + first + "\r\n" + second + "\r\n";
        QTest::addRow("last line cut off") << first + '\n' + second;
        QTest::addRow("CR LF, last line cut off") << first + "\r\n" + second;
        QTest::addRow("blank lines") << '\n' + first + "\n \n" + second + "\n\r\n";
    }

    void linesAreReadHoweverTheFileEnds()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir runs;
        write(historyIn(runs), bytes);
        {
            SendHistory history = open(runs);
            QCOMPARE(history.notice(), QString());
            QCOMPARE(last(history, "6281"), sent("2026-12-15T02:00:00Z"));
            QCOMPARE(last(history, "6282"), sent("2026-12-16T02:00:00Z"));
            QCOMPARE(history.record(QStringLiteral("6283"), hello(), at("2026-12-16T09:00:00"), State::Sent),
                     QString());
        }
        // A record after a line cut off starts a line of its own.
        const SendHistory later = open(runs);
        QCOMPARE(later.notice(), QString());
        QCOMPARE(last(later, "6282"), sent("2026-12-16T02:00:00Z"));
        QCOMPARE(last(later, "6283"), sent("2026-12-16T09:00:00"));
        QVERIFY(contents(historyIn(runs)).startsWith(bytes));
    }

    void unreadableLinesAreKeptAndCounted()
    {
        QTemporaryDir runs;
        const QByteArray bytes = line("2026-12-16T01:00:00Z", "6281") + "\n" + "2026-12-16T01:00:00Z 6282 " + hello()
            + "\n" // tabs made blanks
            + "2026-12-16T01:00:00Z\t6283\t" + hello().left(10) + "\n" // not a whole fingerprint
            + "16/12/2026 01:00\t6284\t" + hello() + "\n" + QByteArray(10000, 'x') + "\n"
            + "2026-12-16T01:00:00Z\t6286\tlater\t" + hello() + "\n" // a mark of a later version
            + "2026-12-16T01:00:00Z\t6287\tmaybe\tmaybe\t" + hello() + "\n" + line("2026-12-16T02:00:00Z", "6285")
            + "\n";
        write(historyIn(runs), bytes);
        const SendHistory history = open(runs);
        QCOMPARE(last(history, "6281"), sent("2026-12-16T01:00:00Z"));
        QCOMPARE(last(history, "6285"), sent("2026-12-16T02:00:00Z"));
        QCOMPARE(history.notice(),
                 historyIn(runs) + QStringLiteral(" has 6 lines Quenvara cannot read; they are kept as they are."));
        QCOMPARE(contents(historyIn(runs)), bytes);
    }

    // The file is read and pruned a piece at a time: lines cross the pieces, and a line far too
    // long to be the history's is counted and kept, not held whole.
    void aLongHistoryIsReadPieceByPiece()
    {
        QTemporaryDir runs;
        constexpr int kLines = 15000;
        QByteArray yearOld;
        QByteArray recent;
        for (int n = 0; n < kLines; ++n) {
            yearOld += line("2025-12-01T02:00:00Z", QByteArray::number(6281000000LL + n).constData()) + "\r\n";
            recent += line("2026-12-01T02:00:00Z", QByteArray::number(6282000000LL + n).constData()) + "\r\n";
        }
        const QByteArray tooLong = QByteArray(3 << 20, 'x') + '\n';
        const QByteArray bytes = yearOld + tooLong + recent;
        write(historyIn(runs), bytes);
        const SendHistory history = open(runs);
        QCOMPARE(history.notice(),
                 historyIn(runs) + QStringLiteral(" has 1 line Quenvara cannot read; it is kept as it is."));
        int found = 0;
        for (int n = 0; n < kLines; ++n)
            found += last(history, QByteArray::number(6282000000LL + n).constData()) == sent("2026-12-01T02:00:00Z");
        QCOMPARE(found, kLines);
        QCOMPARE(last(history, "6281000000"), QStringLiteral("never"));
        QVERIFY(contents(historyIn(runs)) == tooLong + recent);
        QVERIFY(contents(historyIn(runs) + QStringLiteral(".old")) == bytes);
    }

    void anUnreadableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray binary(5000, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 7919 % 251);
        QTest::addRow("binary") << binary;
        QTest::addRow("no line of the history") << QByteArray("number;sent\n6281;yes\n6282;yes\n");
        QTest::addRow("a folder in its place") << QByteArray();
    }

    void anUnreadableFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir runs;
        if (bytes.isEmpty())
            QVERIFY(QDir(runs.path()).mkdir(QStringLiteral("history.tsv")));
        else
            write(historyIn(runs), bytes);
        SendHistory history = open(runs);
        const QString aside = runs.filePath(QStringLiteral("history-unreadable-20261216-090000.tsv"));
        QVERIFY(history.isEmpty());
        QVERIFY2(history.notice().contains(QStringLiteral("set aside as ") + aside), qPrintable(history.notice()));
        QVERIFY(history.notice().contains(QStringLiteral("starts empty")));
        if (!bytes.isEmpty())
            QCOMPARE(contents(aside), bytes);
        QVERIFY(QFileInfo::exists(aside));
        // The history goes on in a new file.
        QCOMPARE(history.record(QStringLiteral("6281"), hello(), at("2026-12-16T09:00:00"), State::Sent), QString());
        QCOMPARE(last(open(runs), "6281"), sent("2026-12-16T09:00:00"));
    }

    void pruningKeepsTheOldFileBeside()
    {
        QTemporaryDir runs;
        const QByteArray yearOld = line("2025-12-15T02:00:00Z", "6281") + "\n"; // a year and a day before
        const QByteArray unreadable = QByteArray("not a line of the history\n");
        const QByteArray recent = line("2025-12-17T02:00:00Z", "6282") + "\r\n" + line("2026-12-16T02:00:00Z", "6283");
        const QByteArray bytes = yearOld + unreadable + recent;
        write(historyIn(runs), bytes);
        write(historyIn(runs) + QStringLiteral(".old"), "an older prune's file\n");
        const SendHistory history(runs.path(), QStringLiteral("ID"),
                                  QDateTime::fromString("2026-12-16T09:00:00+07:00", Qt::ISODate));
        QCOMPARE(last(history, "6281"), QStringLiteral("never"));
        QCOMPARE(last(history, "6282"), sent("2025-12-17T02:00:00Z"));
        QCOMPARE(last(history, "6283"), sent("2026-12-16T02:00:00Z"));
        QCOMPARE(contents(historyIn(runs)), unreadable + recent);
        QCOMPARE(contents(historyIn(runs) + QStringLiteral(".old")), bytes);
    }

    // Older versions kept a number as the list wrote it; today's lists give digits as sent.
    void oldNumbersAreReadAsSentToday_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addRow("international, with blanks and dashes") << QByteArray("+62 812-3456-789");
        QTest::addRow("national") << QByteArray("0812 3456 789");
        QTest::addRow("as sent") << QByteArray("628123456789");
    }

    void oldNumbersAreReadAsSentToday()
    {
        QFETCH(QByteArray, kept);
        QTemporaryDir runs;
        const QByteArray bytes = line("2026-12-16T01:00:00Z", kept.constData()) + "\n";
        write(historyIn(runs), bytes);
        const SendHistory history = open(runs);
        QCOMPARE(last(history, "628123456789"), sent("2026-12-16T01:00:00Z"));
        QCOMPARE(contents(historyIn(runs)), bytes);
    }

    // What a person got: the text as it went out to them, and the file's bytes.
    void theSameMessageIsWhatWentOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("otherText");
        QTest::addColumn<QByteArray>("otherFile");
        QTest::addColumn<bool>("same");
        const QString november = QStringLiteral("Budi, your bill for November: Rp 150.000");
        const QString december = QStringLiteral("Budi, your bill for December: Rp 175.000");
        QTest::addRow("the same bill") << november << QByteArray() << november << QByteArray() << true;
        QTest::addRow("next month's bill") << november << QByteArray() << december << QByteArray() << false;
        QTest::addRow("blank text with a file")
            << QString() << QByteArray("list 1") << QStringLiteral(" ") << QByteArray("list 1") << true;
        QTest::addRow("a line break with a file")
            << QString() << QByteArray("list 1") << QStringLiteral("\n") << QByteArray("list 1") << true;
        QTest::addRow("another file alone")
            << QString() << QByteArray("list 1") << QString() << QByteArray("list 2") << false;
        QTest::addRow("the text with and without the file")
            << november << QByteArray("list 1") << november << QByteArray() << false;
        QTest::addRow("a changed file") << november << QByteArray("list 1") << november << QByteArray("list 2")
                                        << false;
    }

    void theSameMessageIsWhatWentOut()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, file);
        QFETCH(QString, otherText);
        QFETCH(QByteArray, otherFile);
        QFETCH(bool, same);
        QTemporaryDir files;
        // Each under a name of its own: a renamed file is the same file.
        const auto digest = [&](const QByteArray &bytes, const char *name) {
            if (bytes.isNull())
                return QByteArray();
            const QString path = files.filePath(QLatin1String(name));
            write(path, bytes);
            return OutgoingMessages::fileDigest(path);
        };
        const QByteArray one = OutgoingMessages::fingerprint(text, digest(file, "price.pdf"));
        const QByteArray other = OutgoingMessages::fingerprint(otherText, digest(otherFile, "renamed.pdf"));
        QCOMPARE(one.size(), 64);
        QCOMPARE(one == other, same);
    }

    void aHistoryThatCannotBeWrittenSaysSo()
    {
        SendHistory history(QStringLiteral("/nonexistent/runs"), QStringLiteral("ID"));
        QVERIFY(!history.record(QStringLiteral("6281"), "ab", QDateTime::currentDateTime(), State::Sent).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSendHistory)
#include "test_send_history.moc"
