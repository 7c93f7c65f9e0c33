#pragma once

#include <string>
#include <vector>

// Everything the program relies on in the web client's pages: addresses, the before-unload
// script and the elements it waits for, clicks, types into or reads.
namespace page {

inline constexpr const char *kBaseAddress = "https://web.whatsapp.com";

inline constexpr const char *kBeforeUnloadScript = "window.onbeforeunload = null;";

enum class By { CssSelector, ClassName };

// One way to find an element. Beyond the selector, a locator may ask for one match only
// (`nth`), for a match whose text holds `contains` or is one of `texts` (its own text,
// aria-label or title, so that a label can be given in several languages), for a match whose
// words hold one of `words` (blanks, case and the kind of apostrophe aside; the innermost such
// match, so that a dialog is known by what it says in any of the languages listed), for a match
// drawn in one of `colors` (its computed CSS colour, "rgb(0, 123, 252)"), and name the element to
// click: `up` parents above the match.
struct Locator {
    Locator() = default;
    Locator(By by, std::string value)
        : by(by)
        , value(std::move(value))
    {
    }

    By by = By::CssSelector;
    std::string value;
    int up = 0;
    int nth = -1; // -1: any match
    std::string contains;
    std::vector<std::string> texts;
    std::vector<std::string> words;
    std::vector<std::string> colors;

    // "css span[data-icon='send']", for messages.
    std::string describe() const;
};

// An element of the page and its locators, tried in order: the old page's first, then
// today's.
struct Control {
    std::string name; // "send control", for messages
    std::vector<Locator> locators;

    // The locators, described and separated by commas.
    std::string describeLocators() const;
};

// The elements of the page the program uses. Built into the program as JSON, and replaceable
// element by element by a page-contract.json, so that a changed page can be followed without a
// new release.
struct Contract {
    Control sendControl;
    Control attachControl;
    Control fileInput;
    Control documentItem; // today's attach menu: the item that attaches a document
    Control mediaItem; // today's attach menu: the item that attaches photos and videos
    Control mediaFileInput; // the file input the media item makes
    Control attachmentSendControl;
    Control pacingProbe;
    Control groupHeader;
    Control composer; // the chat's message box: the chat has opened
    Control modal; // the body of a modal dialog
    Control modalButton; // a button, looked for inside the modal
    Control startingChat; // the dialog WhatsApp shows while a new chat starts, by its words
    Control notOnWhatsAppDialog; // the dialog that says the number is not on WhatsApp, by its words
    Control useHere; // WhatsApp is open in another window
    Control signInCode; // the sign-in QR code
    Control chatList; // present only while signed in
    // WhatsApp lets the account start no new chat for now: its compose bar, its banner above the
    // chat list, or its modal.
    Control reachOutTimelock;
    Control captionBox; // the file preview's caption box
    // The chat's outgoing messages: a row each, in the chat's order, and inside a row its text
    // and the status icon of each state.
    Control outgoingMessage;
    Control messageText;
    Control messagePending; // the clock: WhatsApp has not taken it
    Control messageSent; // one tick: WhatsApp's server took it
    Control messageDelivered; // two ticks
    Control messageRead; // two blue ticks
    Control messageMedia; // a picture or a video a bubble shows
    Control messageFailed; // WhatsApp could not send it: a red button in place of the status icon

    // The status icons of every state, for messages.
    Control statusIcon() const;

    // Where an updated page-contract.json goes, for messages; empty when not known.
    std::string overrideHint;
};

// A page-contract.json that cannot be used: its file, the line (1-based, 0 when it does not
// apply) and why.
struct ContractFileError {
    std::string file;
    int line = 0;
    std::string reason;

    std::string message() const;
};

// The contract built into the program.
const Contract &builtInContract();

// `contract` with the elements that the JSON `text` names replaced. Throws ContractFileError,
// naming `file`, when the text is not JSON or not a contract.
Contract withOverride(const Contract &contract, const std::string &text, const std::string &file);

// The first locator of some controls, for the benchmark, which works the page directly.
inline const Locator kSendControl{By::CssSelector, "span[data-icon='send']"};
inline const Locator kAttachControl{By::CssSelector, "span[data-icon=\"clip\"]"};
inline const Locator kFileInput{By::CssSelector, "input[type='file']"};
inline const Locator kAttachmentSendControl{By::CssSelector, "span[data-icon='send-light']"};
inline const Locator kPacingProbe{By::CssSelector, "span[data-icon='ff']"};
inline const Locator kGroupHeader{By::ClassName, "_315-i"};

// The base address alone.
std::string startAddress(const std::string &base);

// base + "/send?phone=" + entry + "&text=" + encodedMessage. The entry goes in as it is, except
// that "&" and "#" are escaped so that an entry cannot add a query parameter or cut the address.
std::string sendAddress(const std::string &base, const std::string &entry, const std::string &encodedMessage);

// UTF-8 bytes percent-encoded with upper-case hex; unreserved characters and "/" stay.
std::string percentEncode(const std::string &utf8);

} // namespace page
