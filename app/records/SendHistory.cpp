#include "app/records/SendHistory.h"

#include "app/recipients/PhoneNumber.h"
#include "app/records/HistoryLine.h"
#include "automation/system/FileSync.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr char kFileName[] = "history.tsv";
constexpr qint64 kPieceSize = 1 << 20;
// Far longer than any line the history writes. A longer one is not held whole: a file that is
// no text may have no line end at all.
constexpr qint64 kLongestLine = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

QString tr(const char *text)
{
    return QCoreApplication::translate("SendHistory", text);
}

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

// A time in the one form a history line holds ("2026-12-16T09:00:00Z"), read by hand: a check
// of a long list reads one for each number the history knows, and QDateTime's parser is slow.
QDateTime timeOf(const QByteArray &text)
{
    const auto number = [&](int from, int digits) {
        int value = 0;
        for (int i = from; i < from + digits && i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return {QDate(number(0, 4), number(5, 2), number(8, 2)), QTime(number(11, 2), number(14, 2), number(17, 2)),
            Qt::UTC};
}

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), int(text.size()));
}

// Digits with a country code first, as numbers are sent today: numberAsSent keeps them as they
// are, so the common line needs no QString.
bool isAsSent(std::string_view number)
{
    return !number.empty() && number[0] != '0'
        && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// One line of the file as it is read.
struct FileLine {
    qint64 start = 0; // where it starts in the file
    qint64 size = 0; // its bytes, line end included
    std::string_view text; // without its line end (LF or CR LF); empty when too long
    bool tooLong = false;
};

std::string_view withoutLineEnd(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return text;
}

// Calls `use` with each line of `file`, read a piece at a time, so that a file of any size is
// read in little memory; the last line may have no line end. False on a read error.
template <typename Use> bool forEachLine(QIODevice &file, Use use)
{
    QByteArray piece(int(kPieceSize), Qt::Uninitialized);
    QByteArray held; // the start of a line that a piece cut off
    FileLine line;
    const auto finish = [&](std::string_view whole) {
        line.text = line.tooLong ? std::string_view() : withoutLineEnd(whole);
        use(line);
        line = FileLine{line.start + line.size, 0, {}, false};
        held.clear();
    };
    for (;;) {
        const qint64 got = file.read(piece.data(), kPieceSize);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const char *from = piece.constData();
        const char *const end = from + got;
        while (from < end) {
            const auto *newline = static_cast<const char *>(std::memchr(from, '\n', size_t(end - from)));
            const char *to = newline ? newline + 1 : end;
            std::string_view whole(from, size_t(to - from));
            line.size += qint64(whole.size());
            line.tooLong = line.size > kLongestLine;
            if (line.tooLong) {
                held.clear();
            } else if (!held.isEmpty() || !newline) {
                held.append(whole.data(), int(whole.size()));
                whole = std::string_view(held.constData(), size_t(held.size()));
            }
            from = to;
            if (newline)
                finish(whole);
        }
    }
    if (line.size > 0)
        finish(std::string_view(held.constData(), size_t(held.size())));
    return true;
}

} // namespace

SendHistory::SendHistory(const QString &folder, const QString &country, const QDateTime &now)
    : folder_(folder)
{
    read(country, now);
}

QString SendHistory::path() const
{
    return QDir(folder_).filePath(QLatin1String(kFileName));
}

void SendHistory::read(const QString &country, const QDateTime &now)
{
    QFile file(path());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(file.errorString(), now);
        return;
    }
    const QByteArray cutoff = timeText(now.addYears(-1));
    QHash<QByteArray, QByteArray> asSent; // how an older version wrote a number → as it is sent
    qint64 readable = 0;
    qint64 unreadable = 0;
    Ranges old;
    const bool whole = forEachLine(file, [&](const FileLine &line) {
        std::string_view text = line.text;
        if (line.start == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            text.remove_prefix(kByteOrderMark.size()); // as some editors save
        if (!line.tooLong && isBlank(text))
            return;
        const std::optional<HistoryLine> fields = line.tooLong ? std::nullopt : readHistoryLine(text);
        if (!fields) {
            ++unreadable;
            return;
        }
        ++readable;
        const QByteArray time = bytes(fields->time);
        if (time < cutoff) {
            if (!old.empty() && old.back().first + old.back().second == line.start)
                old.back().second += line.size;
            else
                old.emplace_back(line.start, line.size);
            return;
        }
        QByteArray number = bytes(fields->number);
        if (!isAsSent(fields->number)) {
            auto found = asSent.constFind(number);
            if (found == asSent.constEnd())
                found = asSent.insert(number, numberAsSent(QString::fromUtf8(number), country).toUtf8());
            number = *found;
        }
        remember(number, bytes(fields->fingerprint), time, !fields->maybe);
    });
    const QString readError = file.errorString();
    file.close();
    if (!whole || (readable == 0 && unreadable > 0)) {
        byNumber_.clear();
        setAside(whole ? tr("it holds no line Quenvara can read") : readError, now);
        return;
    }
    if (unreadable > 0)
        notice_ = tr(unreadable == 1 ? "%1 has %2 line Quenvara cannot read; it is kept as it is."
                                     : "%1 has %2 lines Quenvara cannot read; they are kept as they are.")
                      .arg(path(), QString::number(unreadable));
    if (!old.empty()) {
        const QString problem = prune(old);
        if (!problem.isEmpty())
            notice_ += (notice_.isEmpty() ? QString() : QStringLiteral("\n"))
                + tr("%1 keeps its lines older than a year for now: %2").arg(path(), problem);
    }
}

void SendHistory::setAside(const QString &why, const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QDir(folder_).filePath(QStringLiteral("history-unreadable-%1.tsv").arg(stamp));
    for (int n = 2; QFile::exists(aside); ++n)
        aside = QDir(folder_).filePath(QStringLiteral("history-unreadable-%1-%2.tsv").arg(stamp).arg(n));
    if (QFile::rename(path(), aside))
        notice_ = tr("The send history %1 could not be read (%2), so it was set aside as %3. The history starts "
                     "empty: it knows no number that got a message before.")
                      .arg(path(), why, aside);
    else
        notice_ = tr("The send history %1 could not be read (%2), nor set aside. The history starts empty: it "
                     "knows no number that got a message before.")
                      .arg(path(), why);
}

QString SendHistory::prune(const Ranges &old) const
{
    // The file as it was stays beside the new one, until the next time lines are dropped.
    const QString kept = path() + QStringLiteral(".old");
    if (QFile::exists(kept) && !QFile::remove(kept))
        return tr("%1 could not be replaced").arg(kept);
    if (!QFile::copy(path(), kept))
        return tr("it could not be kept as %1").arg(kept);
    QFile from(path());
    QSaveFile to(path());
    if (!from.open(QIODevice::ReadOnly))
        return from.errorString();
    if (!to.open(QIODevice::WriteOnly))
        return to.errorString();
    QByteArray piece(int(kPieceSize), Qt::Uninitialized);
    const auto copyUpTo = [&](qint64 end) {
        while (from.pos() < end) {
            const qint64 got = from.read(piece.data(), std::min(kPieceSize, end - from.pos()));
            if (got <= 0 || to.write(piece.constData(), got) != got)
                return false;
        }
        return true;
    };
    bool copied = true;
    for (const auto &[start, size] : old)
        copied = copied && copyUpTo(start) && from.seek(start + size);
    copied = copied && copyUpTo(from.size());
    if (!copied) {
        to.cancelWriting();
        return to.error() != QFileDevice::NoError ? to.errorString() : from.errorString();
    }
    // Windows replaces no file that is still open.
    from.close();
    return to.commit() ? QString() : to.errorString();
}

void SendHistory::remember(const QByteArray &number, const QByteArray &fingerprint, const QByteArray &time, bool sent)
{
    std::vector<Last> &messages = byNumber_[number];
    auto found = std::find_if(messages.begin(), messages.end(),
                              [&](const Last &last) { return last.fingerprint == fingerprint; });
    if (found == messages.end())
        found = messages.insert(messages.end(), Last{fingerprint, QByteArray(), false});
    Last &last = *found;
    // A line that says sent outweighs those that say maybe: the number surely got the message.
    if (sent ? (!last.sent || last.time < time) : (!last.sent && last.time < time)) {
        last.time = time;
        last.sent = sent;
    }
}

bool SendHistory::isEmpty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return byNumber_.isEmpty();
}

bool SendHistory::knows(const QString &number) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return byNumber_.contains(oneField(number).toUtf8());
}

std::optional<SendHistory::Delivery> SendHistory::lastSent(const QString &number, const QByteArray &fingerprint) const
{
    const QByteArray kept = oneField(number).toUtf8();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto messages = byNumber_.constFind(kept);
    if (messages == byNumber_.constEnd())
        return std::nullopt;
    for (const Last &last : *messages)
        if (last.fingerprint == fingerprint)
            return Delivery{timeOf(last.time), last.sent ? State::Sent : State::MaybeSent};
    return std::nullopt;
}

QString SendHistory::record(const QString &number, const QByteArray &fingerprint, const QDateTime &at, State state,
                            bool asCaption)
{
    const QByteArray kept = oneField(number).toUtf8();
    const QByteArray time = timeText(at);
    const bool sent = state == State::Sent;
    std::lock_guard<std::mutex> lock(mutex_);
    remember(kept, fingerprint, time, sent);
    if (!file_.isOpen() && !openForRecords())
        return file_.errorString();
    QByteArray line = historyLineText(time, kept, fingerprint, !sent, asCaption);
    if (lineEndOwed_)
        line.prepend('\n');
    if (file_.write(line) != line.size() || !syncToDisk(file_))
        return file_.errorString();
    lineEndOwed_ = false;
    return QString();
}

bool SendHistory::openForRecords()
{
    file_.setFileName(path());
    // A last line with no line end (cut off, or saved so by an editor) would run into the next.
    if (file_.open(QIODevice::ReadOnly)) {
        char last = '\n';
        if (file_.size() > 0 && file_.seek(file_.size() - 1))
            file_.getChar(&last);
        lineEndOwed_ = last != '\n';
        file_.close();
    }
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}
