#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// One line of history.tsv, fields split by tabs: the time (ISO 8601 in UTC, so that the text
// sorts as the time does), the number as sent and the message's fingerprint (64 hex digits).
// A message that was only maybe sent has "maybe" before its fingerprint:
//   2026-12-16T09:00:00Z	628123456789	3f5c…
//   2026-12-16T09:00:05Z	628123456790	maybe	3f5c…
// The mark stands before the fingerprint so that a version that knows no such mark keeps the
// line, as one to another number, rather than dropping it.
struct HistoryLine {
    std::string_view time;
    std::string_view number;
    std::string_view fingerprint;
    bool maybe = false;
};

// The fields of `text`, a line without its line end; nullopt when it is not of this form.
std::optional<HistoryLine> readHistoryLine(std::string_view text);

// The line for one message, with its line end.
QByteArray historyLineText(const QByteArray &time, const QByteArray &number, const QByteArray &fingerprint, bool maybe);
