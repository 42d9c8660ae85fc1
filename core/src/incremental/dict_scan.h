// Delimiting dictionaries, arrays and strings in raw PDF text, aware of
// literal and hexadecimal strings so that brackets inside them do not count.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace folvane::incremental {

// The text must start at a literal string's "("; the position after the
// ")" that balances it (a backslash escapes the next byte), or nothing when
// the string runs to the end of the text.
std::optional<std::size_t> literal_string_end(std::string_view s, std::size_t open);

// The text must start at a dictionary's "<<"; the position just after the
// matching ">>", or nothing when the dictionary is not closed.
std::optional<std::size_t> dict_end(std::string_view s);

// The text must start at an array's "["; the position just after the
// matching "]", skipping strings and nested arrays, or nothing when the array
// is not closed.
std::optional<std::size_t> array_end(std::string_view s);

}  // namespace folvane::incremental
