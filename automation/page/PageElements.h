#pragma once

#include "automation/AutomationErrors.h"
#include "automation/page/PageContract.h"
#include "automation/webdriver/BrowserSession.h"

#include <string>

// How a chat looks after its address was opened.
enum class ChatState {
    Ready, // the send control can be clicked, and no dialog stands in front of it
    NotOnWhatsApp, // the dialog that says so, known by its words; `words` holds what it says
    SignedOut, // the sign-in code, and no chat list
    OpenElsewhere, // WhatsApp is open in another window: "Use here"
    Restricted, // WhatsApp lets the account start no new chat for now; `words` holds what it says
    NotReady, // none of these yet
};

struct ChatLook {
    ChatState state = ChatState::NotReady;
    std::string words;
    // For NotReady: whether the chat's message box is there, and whether any locator of the
    // send control matches at all.
    bool composer = false;
    bool sendControlFound = false;
    // For NotReady: a dialog of another kind stands in place of the chat; `words` holds what it
    // says.
    bool dialog = false;
};

// The page's elements as the contract finds them, each found and waited for in the page by one
// command whatever the number of its locators.
class PageElements {
public:
    PageElements(BrowserSession &session, const page::Contract &contract);

    const page::Contract &contract() const { return contract_; }

    // What a wait that times out with no match at all means.
    enum class Missing { TimesOut, PageChanged };
    // Returns once a match of the control can be clicked. Throws TimeoutError, or with
    // Missing::PageChanged, PageChangedError when no locator matched anything at all.
    void waitUntilClickable(const page::Control &control, double seconds, Missing missing = Missing::TimesOut);
    // Returns once a match of the control is in the page, shown or not. Throws TimeoutError.
    void waitUntilPresent(const page::Control &control, double seconds);
    // Returns once the element has left the page or is hidden. Throws TimeoutError.
    void waitUntilGone(const Element &element, double seconds);
    // The element to click for the control: a clickable match first, `up` parents above it.
    // Throws WebDriverError "no such element" when nothing matches.
    Element find(const page::Control &control);
    // The same, without the failure.
    std::optional<Element> findIfAny(const page::Control &control);

    // Waits up to `seconds` for the chat to be ready, or to show that it cannot be. A chat
    // opened with text is ready once its send control shows; one without, once its composer does.
    ChatLook waitForChat(double seconds, bool withText = true);
    // Clicks the shown dialog's button, and waits a moment for the dialog to go.
    void dismissDialog();
    // The words of a restriction on new chats that the page shows outside any chat (the banner
    // above the chat list), or nullopt.
    std::optional<std::string> restrictionShown();
    // What the file preview's caption box holds, after emptying it when `empty`; nullopt when the
    // preview has no caption box.
    std::optional<std::string> caption(bool empty);
    // Puts `caption` in place of what the file preview's caption box holds; returns what the box
    // holds then (a page may take captions only so long), or nullopt when there is no caption box.
    std::optional<std::string> setCaption(const std::string &caption);
    // Makes the open chat's message box hold `message`, putting it there as text when it does not.
    enum class Put { Held, Put, Refused, NoMessageBox };
    Put putMessage(const std::string &message);
    // While quiet, the page's own click() on a file input opens no file dialog of the system.
    void quietFileDialogs(bool quiet);

    // "The web client's page has changed: ..." for a control that nothing finds.
    PageChangedError changedPage(const page::Control &control) const;

private:
    BrowserSession &session_;
    const page::Contract &contract_;
};

// A control as the page scripts take it.
nlohmann::json asArgument(const page::Control &control);

// The WebDriver selector that finds what the locator's selector or class name finds; its other
// conditions (nth, contains, texts, up) are the page scripts' alone.
Selector selectorOf(const page::Locator &locator);
