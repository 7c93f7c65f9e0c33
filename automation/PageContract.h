#pragma once

#include <string>

// Everything the program relies on in the web client's pages: addresses, the before-unload
// script and the elements it waits for, clicks, types into or reads.
namespace page {

inline constexpr const char *kBaseAddress = "https://web.whatsapp.com";

inline constexpr const char *kBeforeUnloadScript = "window.onbeforeunload = null;";

enum class By { CssSelector, ClassName };

struct Locator {
    By by;
    const char *value;
};

inline constexpr Locator kSendControl{By::CssSelector, "span[data-icon='send']"};
inline constexpr Locator kAttachControl{By::CssSelector, "span[data-icon=\"clip\"]"};
inline constexpr Locator kFileInput{By::CssSelector, "input[type='file']"};
inline constexpr Locator kAttachmentSendControl{By::CssSelector, "span[data-icon='send-light']"};
inline constexpr Locator kPacingProbe{By::CssSelector, "span[data-icon='ff']"};
inline constexpr Locator kGroupHeader{By::ClassName, "_315-i"};

// The base address alone.
std::string startAddress(const std::string &base);

// base + "/send?phone=" + entry + "&text=" + encodedMessage. The entry goes in as it is, except
// that "&" and "#" are escaped so that an entry cannot add a query parameter or cut the address.
std::string sendAddress(const std::string &base, const std::string &entry, const std::string &encodedMessage);

// UTF-8 bytes percent-encoded with upper-case hex; unreserved characters and "/" stay.
std::string percentEncode(const std::string &utf8);

} // namespace page
