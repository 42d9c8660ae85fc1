#pragma once
// The host's replies, serialised compactly with their members in name order.
#include <string>

namespace folvane::browser_link {

inline constexpr const char* kHostVersion = "0.1.0";

std::string versionReply();
std::string openedReply();
// Bytes that are not UTF-8 (a parser's description quotes the input) are
// written as U+FFFD, so the reply is always valid JSON.
std::string errorReply(const std::string& message);

}  // namespace folvane::browser_link
