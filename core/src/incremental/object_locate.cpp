#include "incremental/object_locate.h"

#include <limits>
#include <string>

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"
#include "incremental/trailer_scan.h"

namespace folvane::incremental {
namespace {

constexpr std::size_t kEntrySize = 20;

std::string object_header(std::uint64_t number, std::uint64_t generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " obj";
}

// The object's start through the classic table at `offset`; nothing when
// the table does not lead to a matching header.
std::optional<std::size_t> start_from_table(std::string_view file, std::size_t offset, std::uint64_t number,
                                            std::string_view header) {
  std::size_t pos = offset + 4;
  for (;;) {
    const auto first = parse_uint(file, pos);
    if (!first) return std::nullopt;
    const auto count = parse_uint(file, first->end);
    if (!count) return std::nullopt;
    pos = skip_whitespace(file, count->end);
    if (first->value <= number && number - first->value < count->value) {
      const std::uint64_t index = number - first->value;
      if (index > (file.size() - pos) / kEntrySize) return std::nullopt;
      const std::size_t entry = pos + static_cast<std::size_t>(index) * kEntrySize;
      if (file.size() - entry < 18 || file[entry + 17] != 'n') return std::nullopt;
      const auto at = parse_xref_offset(file.substr(entry, 10));
      if (!at || *at > file.size() || file.substr(static_cast<std::size_t>(*at)).substr(0, header.size()) != header) {
        return std::nullopt;
      }
      return static_cast<std::size_t>(*at);
    }
    if (count->value > (file.size() - pos) / kEntrySize) return std::nullopt;
    pos = skip_whitespace(file, pos + static_cast<std::size_t>(count->value) * kEntrySize);
    if (file.substr(pos).starts_with("trailer")) return std::nullopt;
  }
}

// The last occurrence of the header at the start of the file or right after
// white space. A header cannot overlap itself, so searching backwards finds
// the same occurrences as a forward scan.
std::optional<std::size_t> start_from_search(std::string_view file, std::string_view header) {
  std::size_t at = file.rfind(header);
  while (at != std::string_view::npos) {
    if (at == 0 || is_pdf_whitespace(file[at - 1])) return at;
    at = file.rfind(header, at - 1);
  }
  return std::nullopt;
}

// Where the data of a stream whose keyword ends at `data` ends by the
// dictionary's own /Length, when that is a plain number and "endstream"
// stands right after the data (an end of line in between allowed). Nothing
// for a length held in another object or one that does not fit the file.
std::optional<std::size_t> end_by_length(std::string_view file, std::string_view dict, std::size_t data) {
  if (data < file.size() && file[data] == '\r') ++data;
  if (data < file.size() && file[data] == '\n') ++data;
  if (dict_ref(dict, "/Length")) return std::nullopt;
  const auto after = find_name_token(dict, "/Length");
  if (!after) return std::nullopt;
  const auto length = parse_uint(dict, *after);
  if (!length || length->value > file.size() - data) return std::nullopt;
  const std::size_t end = skip_whitespace(file, data + static_cast<std::size_t>(length->value));
  if (file.compare(end, 9, "endstream") != 0) return std::nullopt;
  return end;
}

}  // namespace

std::optional<std::uint64_t> parse_xref_offset(std::string_view ten) {
  if (ten.size() != 10) return std::nullopt;
  std::size_t i = ten.front() == '+' ? 1 : 0;
  if (i == ten.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < ten.size(); ++i) {
    if (!is_ascii_digit(ten[i])) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ten[i] - '0');
  }
  return value;
}

std::optional<ByteRange> find_object(std::string_view file, std::uint64_t section_offset, std::uint64_t number,
                                     std::uint64_t generation) {
  const std::string header = object_header(number, generation);
  std::optional<std::size_t> start;
  if (section_offset < file.size() && file.size() - section_offset > 3 &&
      file.substr(static_cast<std::size_t>(section_offset), 4) == "xref") {
    start = start_from_table(file, static_cast<std::size_t>(section_offset), number, header);
  }
  if (!start) start = start_from_search(file, header);
  if (!start) return std::nullopt;

  // A body that is a dictionary ends no earlier than the dictionary, and is a
  // stream only when the keyword follows it: "stream" or "endobj" inside its
  // strings (a title, a comment's text) ends nothing. The stream's data ends
  // where its /Length says, so that the words "endstream" and "endobj" in
  // the data (an XMP packet's text) end nothing either.
  std::size_t body = skip_whitespace(file, *start + header.size());
  if (file.compare(body, 2, "<<") == 0) {
    if (const auto length = dict_end(file.substr(body))) {
      const std::string_view dict = file.substr(body, *length);
      body = skip_whitespace(file, body + *length);
      if (file.compare(body, 6, "stream") == 0) {
        std::optional<std::size_t> endstream = end_by_length(file, dict, body + 6);
        if (!endstream) {
          const std::size_t found = file.find("endstream", body);
          if (found == std::string_view::npos) return std::nullopt;
          endstream = found;
        }
        body = *endstream;
      }
    }
  }
  const std::size_t end = file.find("endobj", body);
  if (end == std::string_view::npos) return std::nullopt;
  return ByteRange{*start, end + 6};
}

}  // namespace folvane::incremental
