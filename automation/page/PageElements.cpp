#include "automation/page/PageElements.h"

#include "automation/AutomationErrors.h"
#include "automation/page/PageScripts.h"
#include "automation/page/SecondsText.h"

using nlohmann::json;

namespace {

// How long a dismissed dialog is given to go before the run goes on regardless.
constexpr double kDialogGoneSeconds = 2.0;

json asArgument(const page::Locator &locator)
{
    json item = {{locator.by == page::By::ClassName ? "className" : "css", locator.value},
                 {"up", locator.up},
                 {"nth", locator.nth}};
    if (!locator.contains.empty())
        item["contains"] = locator.contains;
    if (!locator.texts.empty())
        item["texts"] = locator.texts;
    if (!locator.words.empty())
        item["words"] = locator.words;
    if (!locator.colors.empty())
        item["colors"] = locator.colors;
    return item;
}

std::string cssClassSelector(const std::string &className)
{
    std::string selector = ".";
    for (size_t i = 0; i < className.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(className[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c >= 0x80
            || (i > 0 && c >= '0' && c <= '9');
        if (!plain)
            selector += '\\';
        selector += static_cast<char>(c);
    }
    return selector;
}

} // namespace

Selector selectorOf(const page::Locator &locator)
{
    return Selector::css(locator.by == page::By::ClassName ? cssClassSelector(locator.value) : locator.value);
}

json asArgument(const page::Control &control)
{
    json list = json::array();
    for (const page::Locator &locator : control.locators)
        list.push_back(asArgument(locator));
    return list;
}

PageElements::PageElements(BrowserSession &session, const page::Contract &contract)
    : session_(session)
    , contract_(contract)
{
}

void PageElements::waitUntilClickable(const page::Control &control, double seconds, Missing missing)
{
    static const std::string script = awaitScript(kAwaitControlCheck);
    json found;
    if (session_.awaitInPage(script, json::array({asArgument(control), "clickable"}), seconds, found))
        return;
    if (missing == Missing::PageChanged && found == false)
        throw changedPage(control);
    throw TimeoutError("the " + control.name + " was not clickable within " + secondsText(seconds) + " s");
}

void PageElements::waitUntilPresent(const page::Control &control, double seconds)
{
    static const std::string script = awaitScript(kAwaitControlCheck);
    json found;
    if (!session_.awaitInPage(script, json::array({asArgument(control), "present"}), seconds, found))
        throw TimeoutError("the " + control.name + " was not in the page within " + secondsText(seconds) + " s");
}

void PageElements::waitUntilGone(const Element &element, double seconds)
{
    static const std::string script = awaitScript(kAwaitGoneCheck);
    try {
        json gone;
        if (session_.awaitInPage(script, json::array({asArgument(element)}), seconds, gone))
            return;
    } catch (const WebDriverError &error) {
        if (error.code() == "stale element reference")
            return; // gone before the wait could look
        throw;
    }
    throw TimeoutError("the page still showed the control it had sent with after " + secondsText(seconds) + " s");
}

Element PageElements::find(const page::Control &control)
{
    if (std::optional<Element> element = findIfAny(control))
        return *element;
    throw WebDriverError("no such element",
                         "the " + control.name + " is not in the page (" + control.describeLocators() + ")");
}

std::optional<Element> PageElements::findIfAny(const page::Control &control)
{
    static const std::string script = std::string(kLocateFunctions) + kFindScript;
    const json found = session_.runScript(script, json::array({asArgument(control)}));
    if (found.is_null())
        return std::nullopt;
    return elementFrom(found);
}

ChatLook PageElements::waitForChat(double seconds, bool withText)
{
    static const std::string script = awaitScript(kAwaitChatCheck);
    // Without text the chat shows no send control, only its composer (and a microphone).
    const json controls = {{"sendControl", asArgument(withText ? contract_.sendControl : contract_.composer)},
                           {"useHere", asArgument(contract_.useHere)},
                           {"modal", asArgument(contract_.modal)},
                           {"modalButton", asArgument(contract_.modalButton)},
                           {"startingChat", asArgument(contract_.startingChat)},
                           {"notOnWhatsApp", asArgument(contract_.notOnWhatsAppDialog)},
                           {"composer", asArgument(contract_.composer)},
                           {"signInCode", asArgument(contract_.signInCode)},
                           {"chatList", asArgument(contract_.chatList)},
                           {"timelock", asArgument(contract_.reachOutTimelock)}};
    json seen;
    session_.awaitInPage(script, json::array({controls}), seconds, seen);
    ChatLook look;
    if (!seen.is_object())
        return look;
    const json state = seen.value("state", json());
    if (state == "ready")
        look.state = ChatState::Ready;
    else if (state == "notOnWhatsApp")
        look.state = ChatState::NotOnWhatsApp;
    else if (state == "signedOut")
        look.state = ChatState::SignedOut;
    else if (state == "openElsewhere")
        look.state = ChatState::OpenElsewhere;
    else if (state == "restricted")
        look.state = ChatState::Restricted;
    look.words = seen.value("words", std::string());
    look.composer = seen.value("composer", false);
    look.sendControlFound = seen.value("sendControl", false);
    if (const json dialog = seen.value("dialog", json()); dialog.is_string()) {
        look.dialog = true;
        look.words = dialog.get<std::string>();
    }
    return look;
}

void PageElements::dismissDialog()
{
    static const std::string script = std::string(kLocateFunctions) + kModalButtonScript;
    const json button = session_.runScript(
        script, json::array({asArgument(contract_.modal), asArgument(contract_.modalButton)}));
    if (button.is_null())
        return;
    const Element element = elementFrom(button);
    session_.click(element);
    try {
        waitUntilGone(element, kDialogGoneSeconds);
    } catch (const TimeoutError &) {
        // The next address replaces the page, dialog and all.
    }
}

std::optional<std::string> PageElements::restrictionShown()
{
    static const std::string script = std::string(kLocateFunctions) + kRestrictionShownScript;
    const json words = session_.runScript(script, json::array({asArgument(contract_.reachOutTimelock)}));
    return words.is_string() ? std::optional<std::string>(words.get<std::string>()) : std::nullopt;
}

std::optional<std::string> PageElements::caption(bool empty)
{
    static const std::string script = std::string(kLocateFunctions) + kTypeFunctions + kCaptionScript;
    const json text = session_.runScript(script, json::array({asArgument(contract_.captionBox), empty}));
    return text.is_string() ? std::optional<std::string>(text.get<std::string>()) : std::nullopt;
}

std::optional<std::string> PageElements::setCaption(const std::string &caption)
{
    static const std::string script = std::string(kLocateFunctions) + kTypeFunctions + kSetCaptionScript;
    const json held = session_.runScript(script, json::array({asArgument(contract_.captionBox), caption}));
    return held.is_string() ? std::optional<std::string>(held.get<std::string>()) : std::nullopt;
}

PageElements::Put PageElements::putMessage(const std::string &message)
{
    static const std::string script = std::string(kLocateFunctions) + kTypeFunctions + kPutMessageScript;
    const json done = session_.runScript(script, json::array({asArgument(contract_.composer), message}));
    if (done == "held")
        return Put::Held;
    if (done == "put")
        return Put::Put;
    return done.is_null() ? Put::NoMessageBox : Put::Refused;
}

void PageElements::quietFileDialogs(bool quiet)
{
    session_.runScript(kQuietFileDialogsScript, json::array({quiet}));
}

PageChangedError PageElements::changedPage(const page::Control &control) const
{
    std::string mend = "An updated page-contract.json mends this";
    mend += contract_.overrideHint.empty() ? "." : ": " + contract_.overrideHint + ".";
    return PageChangedError("",
                            "WhatsApp Web's page has changed: nothing finds its " + control.name + " (tried "
                                + control.describeLocators() + "). " + mend);
}
