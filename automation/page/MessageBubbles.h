#pragma once

#include "automation/AutomationErrors.h"
#include "automation/page/MessageStatus.h"
#include "automation/page/PageContract.h"
#include "automation/webdriver/BrowserSession.h"

#include <string>

// How a message's bubble is known in the chat: by its text as it went into the chat, or, for a
// file, by the file's name, or for a picture or video sent as media, by the picture it shows (and
// by its caption, the text, when it has one).
struct SoughtMessage {
    std::string text;
    std::string fileName; // set for a file
    bool media = false; // the file went as a picture or video
};

// One look at a message's bubble: whether a row shows the message, and what its status icon
// shows (Unknown: no icon the contract knows), or that WhatsApp could not send it.
struct BubbleLook {
    bool found = false;
    MessageStatus status = MessageStatus::Unknown;
    bool failed = false;
};

// The chat's outgoing messages as the contract finds them: the bubble a send click made, told
// from older bubbles of the same text, and what its status icon shows. Each wait runs in the
// page, as PageElements' do.
class MessageBubbles {
public:
    MessageBubbles(BrowserSession &session, const page::Contract &contract);

    // Notes the outgoing rows the chat shows now, before a send click; returns the token under
    // which the page keeps them. The click's bubble is one that came after them.
    int noteRows();
    // Waits up to `seconds` for the newest row after the token's rows that shows `message` and a
    // status icon or the failed sign; the page keeps it under the token. Otherwise says what the
    // last look saw.
    BubbleLook awaitBubble(int token, const SoughtMessage &message, double seconds);
    // Waits up to `seconds` while the token's bubble shows its clock; returns what it shows then,
    // the failed sign included.
    BubbleLook awaitTaken(int token, double seconds);
    // Waits up to `seconds` for the newest row of the whole chat that shows `message` and a
    // status icon, for a look at a message sent earlier.
    BubbleLook awaitLatest(const SoughtMessage &message, double seconds);

    // "The web client's page has changed: ..." for a bubble that nothing finds, and for a bubble
    // whose status icon nothing reads.
    PageChangedError noBubble() const;
    PageChangedError noStatus() const;

private:
    BubbleLook await(const std::string &script, nlohmann::json arguments, double seconds);
    static nlohmann::json sought(const SoughtMessage &message);

    BrowserSession &session_;
    const page::Contract &contract_;
    nlohmann::json controls_;
    int nextToken_ = 0;
};
