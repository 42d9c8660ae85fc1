/*
 * Builds and takes apart the names that link replies and states to a parent. What reply_name
 * writes, parse_comment_nm reads back.
 */
#include "comments/comment_names.h"

namespace folvane::comments {

// The answer is a view into `name` and is valid only as long as the text behind it.
std::optional<std::string_view> strip_nm_prefix(std::string_view name, std::string_view tag) {
  for (std::string_view base : {std::string_view("folvane-"), std::string_view("trel-")}) {
    const std::string prefix = std::string(base) + std::string(tag) + ":";
    if (name.starts_with(prefix)) return name.substr(prefix.size());
  }
  return std::nullopt;
}

ParsedName parse_comment_nm(std::string_view name) {
  ParsedName parsed;
  if (const auto rest = strip_nm_prefix(name, "re")) {
    const std::size_t colon = rest->find(':');
    // Cut at the first colon only, as the parent name may hold more. Without a colon the name
    // counts as an ordinary one.
    if (colon != std::string_view::npos) parsed.in_reply_to = std::string(rest->substr(colon + 1));
    return parsed;
  }
  if (const auto rest = strip_nm_prefix(name, "st")) {
    const std::size_t first = rest->find(':');
    if (first == std::string_view::npos) return parsed;
    const std::size_t second = rest->find(':', first + 1);
    if (second == std::string_view::npos) return parsed;
    // "folvane-st:1f:Accepted:a:b" leaves "1f:Accepted:a:b" with colons at 2 and 11: state
    // "Accepted", parent "a:b". A state must hold no colon itself, or its tail would end up in the
    // parent name.
    parsed.state = std::string(rest->substr(first + 1, second - first - 1));
    parsed.in_reply_to = std::string(rest->substr(second + 1));
  }
  return parsed;
}

std::string reply_marker(std::string_view token) { return "folvane-reply-" + std::string(token); }

// No colon follows "folvane-" and the token, so this parses as a root comment and can take
// replies.
std::string generated_parent_name(std::string_view token) { return "folvane-" + std::string(token) + "-p"; }

std::string reply_name(std::string_view token, std::string_view parent, const std::optional<std::string>& state) {
  if (state) return "folvane-st:" + std::string(token) + ":" + *state + ":" + std::string(parent);
  return "folvane-re:" + std::string(token) + ":" + std::string(parent);
}

}  // namespace folvane::comments
