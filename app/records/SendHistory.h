#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Every message that went out (sent, or maybe sent), across runs, lists and restarts, so that
// nothing goes to a number twice unless the operator says so. Kept in the runs folder as
// history.tsv, one line a message (see HistoryLine.h). Each line is on disk before the run goes
// on. Nothing in the file is lost without a word: lines that cannot be read are kept and
// counted, a file that cannot be read at all is set aside, and the lines older than a year are
// dropped at start only once the file as it was is kept as history.tsv.old.
class SendHistory {
public:
    enum class State { Sent, MaybeSent };
    // The last time a number got a message. MaybeSent when no line says it surely went out.
    struct Delivery {
        QDateTime at;
        State state = State::Sent;
    };

    // Reads the history in `folder`, a piece at a time. Numbers older versions kept as the list
    // wrote them ("+62 812-3456-789") are read with `country`, the default country, as the
    // list's entries are; the file keeps them as they are.
    SendHistory(const QString &folder, const QString &country, const QDateTime &now = QDateTime::currentDateTime());

    QString path() const;
    // What the operator should be told once at start (lines kept that cannot be read, a file set
    // aside), or empty.
    QString notice() const { return notice_; }
    bool isEmpty() const;

    // Whether any message ever went to `number`: its message need not be looked up otherwise.
    bool knows(const QString &number) const;
    // When `number` last got the message of this fingerprint; nullopt if never.
    std::optional<Delivery> lastSent(const QString &number, const QByteArray &fingerprint) const;
    // Appends a message: MaybeSent before it goes out, Sent once it surely has. From any thread.
    // Returns an empty string, or why it could not be kept.
    // `asCaption`: the text went as its file's caption.
    QString record(const QString &number, const QByteArray &fingerprint, const QDateTime &at, State state,
                   bool asCaption = false);

private:
    // The last time a number got one message, as the file holds it, and whether any line said sent.
    struct Last {
        QByteArray fingerprint;
        QByteArray time;
        bool sent = false;
    };
    // Byte ranges of the file (start, size) that pruning leaves out.
    using Ranges = std::vector<std::pair<qint64, qint64>>;

    void read(const QString &country, const QDateTime &now);
    void setAside(const QString &why, const QDateTime &now);
    QString prune(const Ranges &old) const;
    void remember(const QByteArray &number, const QByteArray &fingerprint, const QByteArray &time, bool sent);
    bool openForRecords();

    QString folder_;
    QString notice_;
    QFile file_;
    bool lineEndOwed_ = false; // the file ends in a line cut off: the next record starts a new one
    mutable std::mutex mutex_;
    // A number, as sent → each message it got, usually one: a check finds them by the number
    // alone, and 100,000 lines are read without a QString or QDateTime made for each.
    QHash<QByteArray, std::vector<Last>> byNumber_;
};
