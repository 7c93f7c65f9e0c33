#pragma once

#include "automation/Settings.h"
#include "automation/page/MessageBubbles.h"
#include "automation/page/MessageStatus.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// What the run tells of an entry as it goes (the window keeps its own marks, EntryMark, which
// also know entries no run has reached).
enum class SendEvent {
    Sending,
    // The entry's first click on a send control (its file's or its message's) comes next: what
    // must outlive a crash from here on is written before the listener returns. A stop asked
    // meanwhile is taken before the click.
    Committing,
    Sent,
    Skipped, // nothing went to it; the reason says why
    // Something went out to it (the file, or the message's click was issued) but was not
    // confirmed taken by WhatsApp: sending to it again could send twice.
    MaybeSent,
    // WhatsApp shows that it could not send the entry's file or message: the run stops there.
    Failed,
};

// A file an entry gets: its path, and whether it goes as a picture or video (through the attach
// menu's Photos & videos, so that the chat shows it) rather than as a document.
struct FileToSend {
    std::string path;
    bool asMedia = false;
};

// What one entry gets: its files, in order, then its message (empty: none).
struct Parcel {
    std::string entry;
    std::string message;
    std::vector<FileToSend> files;
};

struct SkippedEntry {
    std::string entry;
    std::string reason;
};

// What a send run did; the window tells the operator.
struct SendReport {
    int total = 0;
    int sent = 0;
    // What the page showed last of the sent entries' messages: one tick, two, or blue.
    StatusCounts statuses;
    std::vector<SkippedEntry> skipped;
    // Set when the run ended early at that entry: a failure, or the operator's stop. The
    // entry got nothing, unless stoppedEntryMaybeSent, or WhatsApp could not send to it
    // (stoppedEntryFailed).
    std::optional<int> stoppedAt;
    std::string stoppedEntry;
    bool stoppedEntryMaybeSent = false;
    bool stoppedEntryFailed = false;
    std::string failure; // empty when the operator stopped the run
    // The caller's gate ended the run before the stopped entry's chat was opened; `failure`
    // says which limit.
    bool stoppedAtLimit = false;
    bool stoppedByOperator() const { return stoppedAt && failure.empty(); }
};

// Sends the message, and the attachment first when there is one, to every entry in order,
// through the web client's send address, pausing before every click on a send control. The file
// goes without a caption, and the message after it exactly once, whatever the file's preview did
// with the message box. An entry's chat is left only once WhatsApp took each of its messages (one
// tick or more); one WhatsApp could not send stops the run.
class MessageSender {
public:
    // Told on the run's own thread as each entry starts and ends; `reason` says why an entry
    // was skipped or may have been sent, and is empty otherwise.
    using Listener = std::function<void(int index, SendEvent outcome, const std::string &reason)>;
    // Asked before each chat is opened: whether the run goes on now, waits until a later moment
    // (its sending hours, the next day, a start time), or ends before that chat (a limit).
    struct GateAnswer {
        enum class Kind { Go, Wait, End };
        Kind kind = Kind::Go;
        Clock::TimePoint until{}; // for Wait
        std::string reason; // for End: why, for the operator
    };
    using Gate = std::function<GateAnswer()>;
    // Told on the run's thread as a wait for a later moment starts.
    using WaitListener = std::function<void(Clock::TimePoint until)>;
    // Told on the run's thread as a break starts, with its length.
    using BreakListener = std::function<void(double seconds)>;
    // Told on the run's thread, just before an entry is told Sent, what the page showed last of
    // its messages: the least of their statuses.
    using StatusListener = std::function<void(int index, MessageStatus status)>;

    MessageSender(BrowserSession &session, const Settings &settings, std::ostream &out);

    // Once `stop` turns true the run ends at its next safe point: within a quarter second while
    // nothing has been sent to the current entry (its pause or any wait ends early), else once
    // that entry's message was clicked too, its file having gone. The wait for WhatsApp to take a
    // message ends at once; the entry is then maybe sent, since leaving its page may lose it.
    void setStopFlag(const std::atomic<bool> *stop) { stop_ = stop; }
    void setListener(Listener listener) { listener_ = std::move(listener); }
    // The gate is asked before each chat (only the caller knows what today sent, and when the
    // run may send). An end comes before the chat, as a stop would, with its words as the
    // reason. A wait reads settings.clock in short sleeps, so that Stop ends it within a quarter
    // second, and asks the gate again when it ends; the chat after it has its pause as any other.
    void setGate(Gate gate) { gate_ = std::move(gate); }
    void setWaitListener(WaitListener listener) { waitListener_ = std::move(listener); }
    void setBreakListener(BreakListener listener) { breakListener_ = std::move(listener); }
    void setStatusListener(StatusListener listener) { statusListener_ = std::move(listener); }

    // Never throws for a failure of the browser: a failure ends the run at its entry and is
    // recorded in the report, as is a stop. With `messageAsCaption`, an entry's message goes as
    // its last file's caption, in place of what the caption box held, and nothing is left in the
    // chat's message box; otherwise each file goes without a caption and the message after them.
    SendReport run(const std::vector<Parcel> &parcels, bool messageAsCaption = false);
    // The same message to each entry, with the one file first when there is one.
    SendReport run(const std::vector<std::string> &entries, const std::string &message,
                   const std::optional<std::string> &attachment);
    // As above, with each entry's own message (`messages` has one per entry). An empty message
    // sends the attachment alone.
    SendReport run(const std::vector<std::string> &entries, const std::vector<std::string> &messages,
                   const std::optional<std::string> &attachment);

    // One pause before a click on a send control (the name says what the run does here: it
    // waits). Draws its length, announces it on the output, then spends it waiting in the page
    // for the pacing probe, a control the page does not normally show: the wait's time-out is
    // the pause's ordinary end, and should the probe appear the pause ends early. Waiting in
    // the page rather than sleeping lets a stop end the pause, and a gone browser fail it.
    void waits();

private:
    // A break between two entries (Pacing::breakAfter): a stop ends it at once. No pause line:
    // it is not a pause before a click.
    void rest();
    // What became of one entry that the run went through.
    struct Delivery {
        enum Kind { Sent, NotReady, NotOnWhatsApp } kind;
        std::string words; // NotOnWhatsApp: what the page said
        MessageStatus status = MessageStatus::Unknown; // Sent: what the page showed last
    };
    // A message that went out to the current entry: its bubble's token, how the bubble is known,
    // when its click was issued, and how long WhatsApp has from then to take it.
    struct Outgoing {
        int token = 0;
        SoughtMessage sought;
        std::chrono::steady_clock::time_point clickedAt;
        double limitSeconds = 0;
    };
    Delivery sendTo(const Parcel &parcel);
    // The chat's state once known, or NotReady when the chat time-out passed without it.
    // `withText`: the chat is ready once its send control shows, else once its composer does.
    ChatLook waitForChat(bool withText);
    // Sends a file, with `caption` in place of what its preview's caption box held (which starts
    // with what the message box held): emptied for no caption.
    Outgoing sendAttachment(const FileToSend &toSend, const std::string &caption);
    // The preview's caption box holds `caption`, whole, else the run stops.
    void fillCaption(const std::string &caption);
    Element fileInputOfTodaysMenu(bool media);
    // Once the file went: the message box holds the message again (the preview may have taken
    // it), and the chat's send control is back.
    void restoreMessage(const std::string &message);
    // Waits a few seconds for the bubble the message's click made. Throws PageChangedError when
    // none shows, or none with a status icon the contract knows, and Failed when WhatsApp could
    // not send it.
    void findBubble(const Outgoing &message);
    // Waits until WhatsApp took each message, each by its own limit; returns the least status the
    // page showed. Throws TimeoutError when one was not taken in time, Failed when WhatsApp could
    // not send one.
    MessageStatus awaitTaken(const std::vector<Outgoing> &messages);
    // One look: throws Failed when WhatsApp shows that it could not send one of them.
    void throwIfFailed(const std::vector<Outgoing> &messages);
    // Clicks the control's element; returns it.
    enum class Click { Opens, Sends };
    Element click(const page::Control &control, Click click);
    void waitUntilClickable(const page::Control &control, double seconds,
                            PageElements::Missing missing = PageElements::Missing::TimesOut);
    // Calls look(slice, last) until it returns true or `seconds` have passed; returns whether it
    // did. While a stop could end the run, in slices of a quarter second with a stop check
    // before each; otherwise once, for the whole time.
    template <typename Look> bool waitInSlices(double seconds, Look look);
    // The same, with a stop check between slices even once something went out to the entry: a
    // wait for WhatsApp's tick after a send click. A stop there leaves the entry maybe sent.
    template <typename Look> bool watchInSlices(double seconds, Look look);
    // Before any chat opens: a restriction on new chats shown already (the banner above the chat
    // list) ends the run at its first entry, with nothing opened. Returns whether it did.
    bool restrictedBeforeAnyChat(SendReport &report, const std::string &first);
    void stopAt(SendReport &report, int index, const std::string &entry, const std::string &failure);
    // What the operator is told of a dialog the contract does not know, with how to teach it.
    std::string unknownDialogMessage(const std::string &words) const;
    // The run ends at the entry WhatsApp could not send to, which is marked failed.
    void failAt(SendReport &report, int index, const std::string &entry, bool file);
    void tell(int index, SendEvent outcome, const std::string &reason);
    bool stopping() const;
    void throwIfStopping() const;
    // Asks the gate, waiting as long as it says; returns why the run must end, or empty.
    std::string passGate();

    BrowserSession &session_;
    const Settings &settings_;
    PageElements elements_;
    MessageBubbles bubbles_;
    std::ostream &out_;
    std::mt19937_64 random_;
    const std::atomic<bool> *stop_ = nullptr;
    Listener listener_;
    Gate gate_;
    WaitListener waitListener_;
    BreakListener breakListener_;
    StatusListener statusListener_;
    // Something was sent to the current entry: a stop waits until it has its message too.
    bool committed_ = false;
    // Something of the entry went and more is still to go (its other files, its message): a stop
    // waits for that too.
    bool owed_ = false;
    bool messageAsCaption_ = false;
    // A click on a send control was issued for the current entry: a failure from here on may
    // come after something went out.
    bool clicked_ = false;
    // Why the current entry is maybe sent, when the run's failure does not say it plainly.
    std::string maybeSentReason_;
    int current_ = -1; // the entry the run is at
};

// "waiting for <d> sec", d the shortest decimal that reads back as the same double, always with
// a decimal point and a digit after it.
std::string pauseLine(double seconds);
