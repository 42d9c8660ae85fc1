/*
 * Hands out field names that clash neither with the file's literal strings nor with the batch. The
 * constructor scans the bytes and collects the numbers in use per base. unique_name then takes the
 * lowest free number and records it in the same set.
 */
#include "forms/field_names.h"

#include <cstring>

namespace folvane::forms {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of "digits)" at `pos`: a run without a leading zero that fits
// 64 bits and is closed by ")".
bool read_number(std::string_view s, std::size_t pos, std::uint64_t& value) {
  if (pos >= s.size() || s[pos] < '1' || s[pos] > '9') return false;
  value = 0;
  for (; pos < s.size() && is_digit(s[pos]); ++pos) {
    const std::uint64_t digit = static_cast<std::uint64_t>(s[pos] - '0');
    // Tested before multiplying, so that value * 10 + digit cannot wrap.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return pos < s.size() && s[pos] == ')';
}

}  // namespace

FieldNameIndex::FieldNameIndex(std::string_view file, const std::vector<std::string_view>& bases) {
  for (std::string_view base : bases) bases_.try_emplace(std::string(base));
  const char* begin = file.data();
  const char* end = begin + file.size();
  for (const char* p = begin; p < end;) {
    p = static_cast<const char*>(std::memchr(p, '(', static_cast<std::size_t>(end - p)));
    if (!p) break;
    const std::size_t at = static_cast<std::size_t>(p - begin) + 1;
    for (auto& [base, taken] : bases_) {
      // A "(" as the last byte makes at equal to the file size, which compare still accepts.
      if (file.compare(at, base.size(), base) != 0 || at + base.size() >= file.size() ||
          file[at + base.size()] != ' ') {
        continue;
      }
      std::uint64_t n = 0;
      if (read_number(file, at + base.size() + 1, n)) taken.numbers.insert(n);
    }
    ++p;
  }
}

std::string FieldNameIndex::unique_name(std::string_view base) {
  // With 1 and 3 in the file, two calls give 2 and then 4. An unknown base would dereference the
  // end iterator.
  Taken& taken = bases_.find(base)->second;
  while (taken.numbers.count(taken.next)) ++taken.next;
  const std::uint64_t n = taken.next;
  taken.numbers.insert(n);
  return std::string(base) + " " + std::to_string(n);
}

}  // namespace folvane::forms
