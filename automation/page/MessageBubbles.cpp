#include "automation/page/MessageBubbles.h"

#include "automation/page/MessageScripts.h"
#include "automation/page/PageElements.h"

using nlohmann::json;

MessageBubbles::MessageBubbles(BrowserSession &session, const page::Contract &contract)
    : session_(session)
    , contract_(contract)
    , controls_({{"rows", asArgument(contract.outgoingMessage)},
                 {"text", asArgument(contract.messageText)},
                 {"pending", asArgument(contract.messagePending)},
                 {"sent", asArgument(contract.messageSent)},
                 {"delivered", asArgument(contract.messageDelivered)},
                 {"read", asArgument(contract.messageRead)},
                 {"failed", asArgument(contract.messageFailed)},
                 {"media", asArgument(contract.messageMedia)}})
{
}

int MessageBubbles::noteRows()
{
    static const std::string script = messageScript(kNoteRowsScript);
    const int token = ++nextToken_;
    session_.runScript(script, json::array({controls_, token}));
    return token;
}

BubbleLook MessageBubbles::awaitBubble(int token, const SoughtMessage &message, double seconds)
{
    static const std::string script = awaitMessageScript(kAwaitBubbleCheck);
    return await(script, json::array({controls_, token, sought(message)}), seconds);
}

BubbleLook MessageBubbles::awaitTaken(int token, double seconds)
{
    static const std::string script = awaitMessageScript(kAwaitTakenCheck);
    return await(script, json::array({controls_, token}), seconds);
}

BubbleLook MessageBubbles::awaitLatest(const SoughtMessage &message, double seconds)
{
    static const std::string script = awaitMessageScript(kAwaitLatestCheck);
    return await(script, json::array({controls_, sought(message)}), seconds);
}

json MessageBubbles::sought(const SoughtMessage &message)
{
    return {{"text", message.text}, {"fileName", message.fileName}, {"media", message.media}};
}

BubbleLook MessageBubbles::await(const std::string &script, json arguments, double seconds)
{
    json seen;
    session_.awaitInPage(script, std::move(arguments), seconds, seen);
    BubbleLook look;
    if (!seen.is_object())
        return look;
    look.found = seen.value("bubble", false);
    look.failed = seen.value("failed", false);
    const json status = seen.value("status", json());
    if (status.is_string())
        look.status = statusNamed(status.get<std::string>()).value_or(MessageStatus::Unknown);
    return look;
}

PageChangedError MessageBubbles::noBubble() const
{
    return PageElements(session_, contract_).changedPage(contract_.outgoingMessage);
}

PageChangedError MessageBubbles::noStatus() const
{
    const page::Control icons = contract_.statusIcon();
    return PageElements(session_, contract_).changedPage(icons);
}
