#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// Every message that went out (sent, or maybe sent), across runs, lists and restarts, so that
// nothing goes to a number twice unless the operator says so. Kept in the runs folder as
// history.tsv, one line a message: the time (ISO 8601 in UTC, so that the text sorts as the
// time does), the number as sent, and the message's fingerprint. Each line is on disk before
// the run goes on; lines older than a year are dropped when the history is opened.
class SendHistory {
public:
    // Reads the history in `folder`; one that cannot be read starts empty (problem() says why).
    explicit SendHistory(const QString &folder, const QDateTime &now = QDateTime::currentDateTime());

    QString path() const;
    QString problem() const { return problem_; }
    bool isEmpty() const;

    // SHA-256 of the message's text and the file's bytes, the same for the same message and
    // file whatever their names; the file's path stands in for bytes that cannot be read.
    static QByteArray fingerprint(const QString &text, const QString &attachment);

    // When `number` last got the message of this fingerprint; nullopt if never.
    std::optional<QDateTime> lastSent(const QString &number, const QByteArray &fingerprint) const;
    // Appends a message; from any thread. Returns an empty string, or why it could not be kept.
    QString record(const QString &number, const QByteArray &fingerprint, const QDateTime &at);

private:
    void read(const QDateTime &now);
    static QByteArray key(const QString &number, const QByteArray &fingerprint);

    QString folder_;
    QString problem_;
    QFile file_;
    mutable std::mutex mutex_;
    // "number<tab>fingerprint" → the last time, as the file holds both: 100,000 lines are read
    // without a QString or QDateTime made for each.
    QHash<QByteArray, QByteArray> last_;
};
