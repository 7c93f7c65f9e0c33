#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// One line of history.tsv, fields split by tabs: the time (ISO 8601 in UTC, so that the text
// sorts as the time does), the number as sent and the message's fingerprint (64 hex digits).
// Marks stand between the number and the fingerprint: "maybe" for a message that was only maybe
// sent, "caption" for a text that went as its file's caption:
//   2026-12-16T09:00:00Z	628123456789	3f5c…
//   2026-12-16T09:00:05Z	628123456790	maybe	3f5c…
//   2026-12-16T09:00:09Z	628123456791	caption	3f5c…
// The fingerprint comes last so that a version that knows no such mark keeps the line, as one it
// cannot read, rather than dropping it.
struct HistoryLine {
    std::string_view time;
    std::string_view number;
    std::string_view fingerprint;
    bool maybe = false;
    bool caption = false;
};

// The fields of `text`, a line without its line end; nullopt when it is not of this form.
std::optional<HistoryLine> readHistoryLine(std::string_view text);

// The line for one message, with its line end.
QByteArray historyLineText(const QByteArray &time, const QByteArray &number, const QByteArray &fingerprint, bool maybe,
                           bool caption = false);
