#pragma once

#include "app/decision/SendDecision.h"
#include "app/list/ListEntries.h"

class SendHistory;

// The marks the send history sets on the list: an entry whose person already got the message
// they would get now is marked sent, "got this message before", with the time; a mark it set
// for another message or file comes off. So a list loaded again shows who got its message, and
// Send Message goes on with the rest.
class HistoryMarks {
public:
    explicit HistoryMarks(ListEntries &list);

    // For a list just loaded: every entry that got the message of `decision` (the message and
    // file chosen now) and that no run of this list sent to is marked; marks the history set
    // for another message come off. Returns whether any mark changed.
    bool follow(const SendDecision &decision, const SendHistory &history);
    // Before a run, whose own question names who got this message: only the marks the history
    // set for another message come off. Returns whether any did.
    bool forgetOthers(const SendDecision &decision, const SendHistory &history);
    // These entries are marked sent, as the history says they are.
    void mark(const QList<PastSend> &sends);

private:
    bool refresh(const SendDecision &decision, const SendHistory &history, bool markNew);

    ListEntries &list_;
};
