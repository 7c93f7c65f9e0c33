#pragma once

#include "FakeWebClient.h"

#include <string>

// The chat pages the fake web client serves, as HTML with their scripts: the classic page, and
// today's (also as the unknown page). `history`: the messages the chat shows already, as JSON.
std::string fakeChatPage(const FakeWebClient::Chat &chat, FakeWebClient::Page page, const std::string &history);
