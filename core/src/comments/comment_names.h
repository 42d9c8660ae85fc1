// The annotation names (/NM) that tie replies and review states to their
// comment:
//   reply         "folvane-re:" N ":" parent name
//   review state  "folvane-st:" N ":" state ":" parent name
// N is a token without ":"; the parent name may hold ":" itself. Names with
// the older prefix "trel-" instead of "folvane-" read the same. Any other
// name is an ordinary one: its comment is a root comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace folvane::comments {

// The name after "folvane-" + tag + ":" or "trel-" + tag + ":" (tag "re" or
// "st"), matched byte for byte; nothing for any other name.
std::optional<std::string_view> strip_nm_prefix(std::string_view name, std::string_view tag);

struct ParsedName {
  std::optional<std::string> in_reply_to;
  std::optional<std::string> state;
  bool operator==(const ParsedName&) const = default;
};

ParsedName parse_comment_nm(std::string_view name);

// The names a reply call writes, all with the call's one time token.
std::string reply_marker(std::string_view token);                 // "folvane-reply-" N
std::string generated_parent_name(std::string_view token);        // "folvane-" N "-p"
std::string reply_name(std::string_view token, std::string_view parent,
                       const std::optional<std::string>& state);  // the reply or state form

}  // namespace folvane::comments
