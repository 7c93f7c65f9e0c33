#pragma once

#include <QString>

#include <optional>

// What the last send run did with an entry.
// MaybeSent: something went out to it but was not confirmed, so it is not sent again unless
// the operator chooses so. Failed: WhatsApp showed that it could not send it; sent again only as
// the operator chooses, with the skipped ones.
enum class EntryMark { None, Sending, Sent, Skipped, NotReached, MaybeSent, Failed };
inline constexpr EntryMark kEntryMarks[] = {EntryMark::None,    EntryMark::Sending,    EntryMark::Sent,
                                            EntryMark::Skipped, EntryMark::NotReached, EntryMark::MaybeSent,
                                            EntryMark::Failed};

// The mark's name in the journal and in the run report: "sent", "maybe sent", ...
QString markName(EntryMark mark);
// The mark a name stands for; nullopt for a name that is none of markName's.
std::optional<EntryMark> markNamed(const QString &name);

// The time now as the marks keep it: ISO 8601 with the offset from UTC.
QString currentTimeText();
