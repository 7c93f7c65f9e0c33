#include "app/run/SendHistory.h"

#include "automation/system/FileSync.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>

namespace {

constexpr char kFileName[] = "history.tsv";

// A number as the file's line holds it: a tab or line break in an entry would split the line.
QString oneField(QString number)
{
    return number.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QByteArray timeText(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate).toLatin1();
}

} // namespace

SendHistory::SendHistory(const QString &folder, const QDateTime &now)
    : folder_(folder)
{
    read(now);
}

QString SendHistory::path() const
{
    return QDir(folder_).filePath(QLatin1String(kFileName));
}

QByteArray SendHistory::fingerprint(const QString &text, const QString &attachment)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256));
    if (!attachment.isEmpty()) {
        QFile file(attachment);
        QCryptographicHash bytes(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && bytes.addData(&file))
            hash.addData(bytes.result());
        else
            hash.addData(attachment.toUtf8());
    }
    return hash.result().toHex();
}

QByteArray SendHistory::key(const QString &number, const QByteArray &fingerprint)
{
    return oneField(number).toUtf8() + '\t' + fingerprint;
}

void SendHistory::read(const QDateTime &now)
{
    QFile file(path());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = file.errorString();
        return;
    }
    const QByteArray all = file.readAll();
    file.close();
    const QByteArray cutoff = timeText(now.addYears(-1));
    // Until a line is dropped the kept lines are the file's first unchangedEnd bytes; after,
    // they are copied.
    int unchangedEnd = 0;
    QByteArray kept;
    bool pruned = false;
    for (int start = 0; start < all.size();) {
        // A line cut off by a crash has no line end; one a year old is no longer kept.
        const int end = all.indexOf('\n', start);
        const int tab = end < 0 ? -1 : all.indexOf('\t', start);
        const bool fields = tab >= 0 && tab < end;
        const QByteArray time = fields ? all.mid(start, tab - start) : QByteArray();
        const QByteArray rest = fields ? all.mid(tab + 1, end - tab - 1) : QByteArray();
        const int fingerprintAt = rest.lastIndexOf('\t');
        const bool good = fields && time.size() == cutoff.size() && time >= cutoff && fingerprintAt >= 0
            && rest.size() - fingerprintAt - 1 == 64;
        if (good) {
            QByteArray &last = last_[rest];
            if (last < time)
                last = time;
            if (pruned)
                kept += all.mid(start, end + 1 - start);
            else
                unchangedEnd = end + 1;
        } else if (!pruned) {
            pruned = true;
            kept = all.left(unchangedEnd);
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    if (!pruned)
        return;
    QSaveFile shorter(path());
    if (!shorter.open(QIODevice::WriteOnly) || shorter.write(kept) != kept.size() || !shorter.commit())
        problem_ = shorter.errorString();
}

bool SendHistory::isEmpty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_.isEmpty();
}

std::optional<QDateTime> SendHistory::lastSent(const QString &number, const QByteArray &fingerprint) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = last_.constFind(key(number, fingerprint));
    if (found == last_.constEnd())
        return std::nullopt;
    return QDateTime::fromString(QString::fromLatin1(*found), Qt::ISODate);
}

QString SendHistory::record(const QString &number, const QByteArray &fingerprint, const QDateTime &at)
{
    std::lock_guard<std::mutex> lock(mutex_);
    last_[key(number, fingerprint)] = timeText(at);
    if (!file_.isOpen()) {
        file_.setFileName(path());
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
            return file_.errorString();
    }
    const QByteArray line = timeText(at) + '\t' + key(number, fingerprint) + '\n';
    if (file_.write(line) != line.size() || !syncToDisk(file_))
        return file_.errorString();
    return QString();
}
