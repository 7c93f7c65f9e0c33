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

QString timeText(const QDateTime &at)
{
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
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

QString SendHistory::key(const QString &number, const QByteArray &fingerprint)
{
    return oneField(number) + QLatin1Char('\t') + QLatin1String(fingerprint);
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
    const QDateTime cutoff = now.addYears(-1);
    QByteArray kept;
    bool pruned = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QList<QByteArray> fields = line.trimmed().split('\t');
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(fields.value(0)), Qt::ISODate);
        // A line cut off by a crash has no line end; one a year old is no longer kept.
        if (!line.endsWith('\n') || fields.size() != 3 || fields[2].size() != 64 || !at.isValid() || at < cutoff) {
            pruned = true;
            continue;
        }
        kept += line;
        QDateTime &last = last_[key(QString::fromUtf8(fields[1]), fields[2])];
        if (!last.isValid() || last < at)
            last = at;
    }
    file.close();
    if (!pruned)
        return;
    QSaveFile shorter(path());
    if (!shorter.open(QIODevice::WriteOnly) || shorter.write(kept) != kept.size() || !shorter.commit())
        problem_ = shorter.errorString();
}

std::optional<QDateTime> SendHistory::lastSent(const QString &number, const QByteArray &fingerprint) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = last_.constFind(key(number, fingerprint));
    if (found == last_.constEnd())
        return std::nullopt;
    return *found;
}

QString SendHistory::record(const QString &number, const QByteArray &fingerprint, const QDateTime &at)
{
    std::lock_guard<std::mutex> lock(mutex_);
    last_[key(number, fingerprint)] = at;
    if (!file_.isOpen()) {
        file_.setFileName(path());
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
            return file_.errorString();
    }
    const QByteArray line = timeText(at).toLatin1() + '\t' + oneField(number).toUtf8() + '\t' + fingerprint + '\n';
    if (file_.write(line) != line.size() || !syncToDisk(file_))
        return file_.errorString();
    return QString();
}
