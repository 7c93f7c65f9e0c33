#include "automation/page/PageContract.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

extern const char *const kBuiltInPageContract; // automation/page/page-contract.json, built in

namespace page {

namespace {

using nlohmann::json;

struct Field {
    const char *key;
    const char *name;
    Control Contract::*control;
};

const Field kFields[] = {
    {"sendControl", "send control", &Contract::sendControl},
    {"attachControl", "attach control", &Contract::attachControl},
    {"fileInput", "file input", &Contract::fileInput},
    {"documentItem", "attach menu's Document item", &Contract::documentItem},
    {"mediaItem", "attach menu's Photos & videos item", &Contract::mediaItem},
    {"mediaFileInput", "file input for photos and videos", &Contract::mediaFileInput},
    {"attachmentSendControl", "file preview's send control", &Contract::attachmentSendControl},
    {"pacingProbe", "pacing probe", &Contract::pacingProbe},
    {"groupHeader", "group header", &Contract::groupHeader},
    {"composer", "message box", &Contract::composer},
    {"modal", "dialog", &Contract::modal},
    {"modalButton", "dialog's button", &Contract::modalButton},
    {"startingChat", "\"Starting chat\" dialog", &Contract::startingChat},
    {"notOnWhatsAppDialog", "not-on-WhatsApp dialog", &Contract::notOnWhatsAppDialog},
    {"useHere", "\"Use here\" button", &Contract::useHere},
    {"signInCode", "sign-in code", &Contract::signInCode},
    {"chatList", "chat list", &Contract::chatList},
    {"reachOutTimelock", "restriction on new chats", &Contract::reachOutTimelock},
    {"captionBox", "file preview's caption box", &Contract::captionBox},
    {"outgoingMessage", "outgoing message", &Contract::outgoingMessage},
    {"messageText", "message's text", &Contract::messageText},
    {"messagePending", "message's clock", &Contract::messagePending},
    {"messageSent", "message's one tick", &Contract::messageSent},
    {"messageDelivered", "message's two ticks", &Contract::messageDelivered},
    {"messageRead", "message's blue ticks", &Contract::messageRead},
    {"messageMedia", "message's picture", &Contract::messageMedia},
    {"messageFailed", "message's failed sign", &Contract::messageFailed},
};

// A problem with one element of a contract file; the caller adds file and line.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int lineAt(const std::string &text, size_t byte)
{
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

Locator locatorFrom(const json &item)
{
    if (!item.is_object())
        throw Invalid("a locator must be an object such as {\"css\": \"...\"}");
    Locator locator;
    int ways = 0;
    for (const auto &[key, value] : item.items()) {
        if (key == "css" || key == "className") {
            if (!value.is_string() || value.get<std::string>().empty())
                throw Invalid("\"" + key + "\" must be a non-empty text");
            locator.by = key == "css" ? By::CssSelector : By::ClassName;
            locator.value = value.get<std::string>();
            ++ways;
        } else if (key == "up" || key == "nth") {
            if (!value.is_number_integer() || value.get<int>() < 0)
                throw Invalid("\"" + key + "\" must be a whole number, 0 or more");
            (key == "up" ? locator.up : locator.nth) = value.get<int>();
        } else if (key == "contains") {
            if (!value.is_string())
                throw Invalid("\"contains\" must be a text");
            locator.contains = value.get<std::string>();
        } else if (key == "texts" || key == "words" || key == "colors") {
            if (!value.is_array())
                throw Invalid("\"" + key + "\" must be a list of texts");
            std::vector<std::string> &list = key == "texts" ? locator.texts
                : key == "words"                            ? locator.words
                                                            : locator.colors;
            for (const json &text : value) {
                if (!text.is_string() || (key == "words" && text.get<std::string>().empty()))
                    throw Invalid("\"" + key + "\" must be a list of " + (key == "words" ? "non-empty " : "")
                                  + "texts");
                list.push_back(text.get<std::string>());
            }
        } else {
            throw Invalid("a locator has no \"" + key
                          + "\"; it takes css or className, up, nth, contains, texts, words, colors");
        }
    }
    if (ways != 1)
        throw Invalid("a locator needs exactly one of \"css\" and \"className\"");
    return locator;
}

std::vector<Locator> locatorsFrom(const json &list)
{
    if (!list.is_array() || list.empty())
        throw Invalid("it must be a list of one or more locators");
    std::vector<Locator> locators;
    for (const json &item : list)
        locators.push_back(locatorFrom(item));
    return locators;
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

std::string Locator::describe() const
{
    std::string text = (by == By::ClassName ? "class " : "css ") + value;
    if (up > 0)
        text += " (up " + std::to_string(up) + ")";
    if (nth >= 0)
        text += " (match " + std::to_string(nth + 1) + ")";
    if (!contains.empty())
        text += " (holding " + quoted(contains) + ")";
    for (size_t i = 0; i < texts.size(); ++i)
        text += (i == 0 ? " (labelled " : " or ") + quoted(texts[i]) + (i + 1 == texts.size() ? ")" : "");
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? " (saying " : " or ") + quoted(words[i]) + (i + 1 == words.size() ? ")" : "");
    for (size_t i = 0; i < colors.size(); ++i)
        text += (i == 0 ? " (coloured " : " or ") + colors[i] + (i + 1 == colors.size() ? ")" : "");
    return text;
}

std::string Control::describeLocators() const
{
    std::string text;
    for (const Locator &locator : locators)
        text += (text.empty() ? "" : ", ") + locator.describe();
    return text;
}

Control Contract::statusIcon() const
{
    Control icons{"message's status icon", {}};
    for (const Control *state : {&messagePending, &messageSent, &messageDelivered, &messageRead})
        icons.locators.insert(icons.locators.end(), state->locators.begin(), state->locators.end());
    return icons;
}

std::string ContractFileError::message() const
{
    return file + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + reason;
}

Contract withOverride(const Contract &contract, const std::string &text, const std::string &file)
{
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error &error) {
        // nlohmann's message names the byte; the operator edits lines.
        std::string reason = error.what();
        const size_t detail = reason.find("syntax error");
        throw ContractFileError{file, lineAt(text, error.byte > 0 ? error.byte - 1 : 0),
                                detail == std::string::npos ? reason : reason.substr(detail)};
    }
    if (!document.is_object())
        throw ContractFileError{file, 1, "it must be a JSON object that names page elements"};
    Contract result = contract;
    for (const auto &[key, value] : document.items()) {
        if (key == "about")
            continue;
        const int line = lineAt(text, text.find(quoted(key)));
        const Field *field = nullptr;
        for (const Field &candidate : kFields)
            if (key == candidate.key)
                field = &candidate;
        if (!field)
            throw ContractFileError{file, line, "there is no page element " + quoted(key)};
        try {
            (result.*(field->control)).locators = locatorsFrom(value);
        } catch (const Invalid &invalid) {
            throw ContractFileError{file, line, quoted(key) + ": " + invalid.what()};
        }
    }
    return result;
}

const Contract &builtInContract()
{
    static const Contract contract = [] {
        Contract empty;
        for (const Field &field : kFields)
            (empty.*(field.control)).name = field.name;
        return withOverride(empty, kBuiltInPageContract, "the built-in page contract");
    }();
    return contract;
}

std::string startAddress(const std::string &base)
{
    return base;
}

std::string sendAddress(const std::string &base, const std::string &entry, const std::string &encodedMessage)
{
    std::string address = base + "/send?phone=";
    for (char c : entry) {
        if (c == '&')
            address += "%26";
        else if (c == '#')
            address += "%23";
        else
            address += c;
    }
    return address + "&text=" + encodedMessage;
}

std::string percentEncode(const std::string &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace page
