/*
 * Recognises the form of the section at an offset and writes a new section in either form. Both
 * writers sort their own copy of the entries, group them into runs of consecutive numbers and
 * finish with the same closing lines. They return text and touch no file, so the caller has to
 * place its first byte at offset `at`, the value written after startxref.
 */
#include "incremental/xref_section.h"

#include <algorithm>
#include <cstdio>

#include "incremental/byte_scan.h"
#include "incremental/trailer_scan.h"

namespace folvane::incremental {
namespace {

void sort_entries(std::vector<XrefEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const XrefEntry& a, const XrefEntry& b) {
    return a.number != b.number ? a.number < b.number : a.generation < b.generation;
  });
}

// Calls `run` with the first index and the length of each run of
// consecutive object numbers.
template <class F>
void for_each_run(const std::vector<XrefEntry>& entries, F&& run) {
  // Expects sorted entries: numbers 3, 4, 5, 9 give run(0, 3) and run(3, 1). A repeated number
  // also starts a new run, and an empty list gives no call.
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].number == entries[j - 1].number + 1) ++j;
    run(i, j - i);
    i = j;
  }
}

std::string file_end(std::uint64_t at) { return "startxref\n" + std::to_string(at) + "\n%%EOF\n"; }

// The fewest bytes that hold the value, and 1 for zero: 70000 needs 3. Stopping at 8 keeps the
// shift below 64 bits, where it would be undefined.
int octets_for(std::uint64_t value) {
  int n = 1;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  return n;
}

void put_big_endian(std::string& out, std::uint64_t value, int octets) {
  for (int k = octets - 1; k >= 0; --k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// Digits, white space, digits, white space, "obj" (white space before the
// first digits is allowed).
bool starts_with_object_header(std::string_view rest) {
  const auto number = parse_uint(rest, 0);
  if (!number || number->end >= rest.size() || !is_pdf_whitespace(rest[number->end])) return false;
  const auto generation = parse_uint(rest, number->end);
  if (!generation) return false;
  const std::size_t keyword = skip_whitespace(rest, generation->end);
  // At least one white-space character must separate generation and keyword, so "12 0obj" is
  // refused.
  return keyword > generation->end && rest.substr(keyword, 3) == "obj";
}

}  // namespace

SectionKind section_kind(std::string_view file, std::uint64_t offset) {
  if (offset >= file.size()) return SectionKind::unknown;
  const std::string_view rest = file.substr(static_cast<std::size_t>(offset));
  if (rest.starts_with("xref")) return SectionKind::table;
  if (!starts_with_object_header(rest)) return SectionKind::unknown;
  const auto dictionary = trailer_text(file, offset);
  if (!dictionary) return SectionKind::unknown;
  const auto type = find_name_token(*dictionary, "/Type");
  if (!type) return SectionKind::unknown;
  const std::size_t value = skip_whitespace(*dictionary, *type);
  const auto xref = find_name_token(dictionary->substr(value), "/XRef");
  // find_name_token answers the position after the name, so 5, the length of "/XRef", means the
  // name is the value of /Type itself and not one found further on in the dictionary.
  return xref && *xref == 5 ? SectionKind::stream : SectionKind::unknown;
}

std::string xref_table_section(std::vector<XrefEntry> entries, std::uint64_t at, std::uint64_t size,
                               std::string_view trailer_entries) {
  sort_entries(entries);
  std::string text = "xref\n";
  for_each_run(entries, [&](std::size_t first, std::size_t count) {
    text += std::to_string(entries[first].number) + " " + std::to_string(count) + "\n";
    for (std::size_t i = first; i < first + count; ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%010llu %05llu n\r\n", static_cast<unsigned long long>(entries[i].offset),
                    static_cast<unsigned long long>(entries[i].generation));
      text += line;
    }
  });
  // Written as given, unlike in the stream form, so it must already count the update's new
  // objects.
  text += "trailer\n<< /Size " + std::to_string(size);
  text += trailer_entries;
  text += " >>\n" + file_end(at);
  return text;
}

std::string xref_stream_section(std::vector<XrefEntry> entries, std::uint64_t at, std::uint64_t size,
                                std::string_view trailer_entries) {
  // Added before sorting and measuring, so the stream's own number lands in /Index and its offset
  // counts towards the column width.
  entries.push_back({size, 0, at});
  sort_entries(entries);
  std::uint64_t last_offset = 0, last_generation = 0;
  for (const XrefEntry& e : entries) {
    last_offset = std::max(last_offset, e.offset);
    last_generation = std::max(last_generation, e.generation);
  }
  const int offset_octets = octets_for(last_offset), generation_octets = octets_for(last_generation);
  std::string data;
  std::string index;
  for_each_run(entries, [&](std::size_t first, std::size_t count) {
    index += (index.empty() ? "" : " ") + std::to_string(entries[first].number) + " " + std::to_string(count);
    for (std::size_t i = first; i < first + count; ++i) {
      data.push_back('\x01');  // an object in use, not inside an object stream
      put_big_endian(data, entries[i].offset, offset_octets);
      put_big_endian(data, entries[i].generation, generation_octets);
    }
  });
  // The rows are built first because the dictionary in front of them states their widths, runs and
  // length. With size 12 the object is number 12 and /Size is 13; /Length leaves out the line
  // break before "endstream".
  std::string text = std::to_string(size) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size + 1) + " /W [1 " +
                     std::to_string(offset_octets) + " " + std::to_string(generation_octets) + "] /Index [" + index +
                     "] /Length " + std::to_string(data.size());
  text += trailer_entries;
  text += " >>\nstream\n";
  text += data;
  text += "\nendstream\nendobj\n" + file_end(at);
  return text;
}

}  // namespace folvane::incremental
