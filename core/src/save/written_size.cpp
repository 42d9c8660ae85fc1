#include "save/written_size.h"

#include <string>
#include <string_view>

#include "incremental/byte_scan.h"
#include "incremental/trailer_scan.h"
#include "incremental/xref_section.h"

namespace folvane::save {
namespace {

using namespace incremental;

// The highest object number the classic table at `at` lists; nothing when
// it lists none or cannot be read.
std::optional<std::uint64_t> highest_listed(std::string_view file, std::size_t at) {
  std::size_t pos = at + 4;  // "xref"
  std::optional<std::uint64_t> highest;
  for (;;) {
    pos = skip_whitespace(file, pos);
    if (pos >= file.size() || file.compare(pos, 7, "trailer") == 0) return highest;
    const auto first = parse_uint(file, pos);
    if (!first) return std::nullopt;
    const auto count = parse_uint(file, first->end);
    if (!count) return std::nullopt;
    if (count->value > 0) highest = first->value + count->value - 1;
    // The entries, one a line of twenty bytes as the table spells them.
    pos = skip_whitespace(file, count->end);
    for (std::uint64_t i = 0; i < count->value; ++i) {
      const std::size_t end = file.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) return std::nullopt;
      pos = skip_whitespace(file, end);
    }
  }
}

}  // namespace

std::optional<bridge::Bytes> with_size_after_highest_object(const bridge::Bytes& file) {
  const std::string_view text = as_text(file);
  const auto at = find_startxref(text);
  if (!at || section_kind(text, *at) != SectionKind::table) return std::nullopt;
  const auto highest = highest_listed(text, static_cast<std::size_t>(*at));
  const auto trailer = trailer_text(text, *at);
  if (!highest || !trailer) return std::nullopt;
  const auto key = find_name_token(*trailer, "/Size");
  if (!key) return std::nullopt;
  const auto size = parse_uint(*trailer, *key);
  if (!size || size->value == *highest + 1) return std::nullopt;
  // The number is rewritten in place; what follows the trailer moves, and
  // no offset points there.
  const std::size_t start = static_cast<std::size_t>(trailer->data() - text.data()) + *key;
  const std::size_t end = static_cast<std::size_t>(trailer->data() - text.data()) + size->end;
  bridge::Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start));
  const std::string number = " " + std::to_string(*highest + 1);
  out.insert(out.end(), number.begin(), number.end());
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
  return out;
}

}  // namespace folvane::save
