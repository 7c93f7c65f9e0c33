#include "app/run/SendHistory.h"

#include <QtTest>

// The send history on disk: what a later start knows, what a year drops, what makes two
// messages the same.
class TestSendHistory : public QObject {
    Q_OBJECT

    static QDateTime at(const char *localTime) { return QDateTime::fromString(QLatin1String(localTime), Qt::ISODate); }

private slots:
    void aLaterStartKnowsWhatWentOut()
    {
        QTemporaryDir runs;
        const QByteArray hello = SendHistory::fingerprint(QStringLiteral("Hello"), QString());
        const QByteArray other = SendHistory::fingerprint(QStringLiteral("Hello!"), QString());
        {
            SendHistory history(runs.path(), at("2026-12-16T09:00:00"));
            QCOMPARE(history.record(QStringLiteral("6281"), hello, at("2026-12-16T09:00:00")), QString());
            QCOMPARE(history.record(QStringLiteral("6281"), hello, at("2026-12-16T10:00:00")), QString());
            QCOMPARE(history.record(QStringLiteral("6282\t9"), other, at("2026-12-16T10:30:00")), QString());
            QCOMPARE(history.lastSent(QStringLiteral("6281"), hello), at("2026-12-16T10:00:00"));
        }
        const SendHistory later(runs.path(), at("2026-12-17T08:00:00"));
        QCOMPARE(later.problem(), QString());
        QCOMPARE(later.lastSent(QStringLiteral("6281"), hello), at("2026-12-16T10:00:00"));
        QCOMPARE(later.lastSent(QStringLiteral("6281"), other), std::nullopt);
        QCOMPARE(later.lastSent(QStringLiteral("6283"), hello), std::nullopt);
        // An entry with a tab in it is still one line, and found again.
        QCOMPARE(later.lastSent(QStringLiteral("6282\t9"), other), at("2026-12-16T10:30:00"));
    }

    void aYearOldAndCutOffLinesAreDropped()
    {
        QTemporaryDir runs;
        const QByteArray hello = SendHistory::fingerprint(QStringLiteral("Hello"), QString());
        QFile file(runs.filePath(QStringLiteral("history.tsv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("2025-12-15T02:00:00Z\t6281\t" + hello + "\n"); // a year and a day before
        file.write("2025-12-17T02:00:00Z\t6282\t" + hello + "\n");
        file.write("2026-12-16T01:00:00Z\t6284\t" + hello.left(10) + "\n"); // not a whole line
        file.write("2026-12-16T02:00:00Z\t6285\t" + hello + "\n");
        file.write("2026-12-16T02:00:00Z\t6283\t" + hello.left(10)); // cut off by a crash
        file.close();
        const SendHistory history(runs.path(), QDateTime::fromString("2026-12-16T09:00:00+07:00", Qt::ISODate));
        QCOMPARE(history.lastSent(QStringLiteral("6281"), hello), std::nullopt);
        QVERIFY(history.lastSent(QStringLiteral("6282"), hello));
        QCOMPARE(history.lastSent(QStringLiteral("6283"), hello), std::nullopt);
        QCOMPARE(history.lastSent(QStringLiteral("6284"), hello), std::nullopt);
        QCOMPARE(history.lastSent(QStringLiteral("6285"), hello),
                 QDateTime::fromString("2026-12-16T02:00:00Z", Qt::ISODate));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 "2025-12-17T02:00:00Z\t6282\t" + hello + "\n2026-12-16T02:00:00Z\t6285\t" + hello + "\n");
    }

    void theSameMessageIsTheSameTextAndFileBytes()
    {
        QTemporaryDir files;
        const auto write = [&](const char *name, const QByteArray &bytes) {
            QFile file(files.filePath(QLatin1String(name)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        const QString price = write("price.pdf", "list 1");
        const QString renamed = write("renamed.pdf", "list 1");
        const QString changed = write("changed.pdf", "list 2");
        const QByteArray one = SendHistory::fingerprint(QStringLiteral("Hi"), price);
        QCOMPARE(SendHistory::fingerprint(QStringLiteral("Hi"), renamed), one);
        QVERIFY(SendHistory::fingerprint(QStringLiteral("Hi"), changed) != one);
        QVERIFY(SendHistory::fingerprint(QStringLiteral("Hi "), price) != one);
        QVERIFY(SendHistory::fingerprint(QStringLiteral("Hi"), QString()) != one);
        QCOMPARE(one.size(), 64);
    }

    void aHistoryThatCannotBeWrittenSaysSo()
    {
        SendHistory history(QStringLiteral("/nonexistent/runs"));
        QVERIFY(!history.record(QStringLiteral("6281"), "ab", QDateTime::currentDateTime()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSendHistory)
#include "test_send_history.moc"
