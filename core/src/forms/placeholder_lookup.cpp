#include "forms/placeholder_lookup.h"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "incremental/dict_scan.h"

namespace folvane::forms {
namespace {

bool is_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal run ending just before `end` (after skipping white space
// backwards); `end` moves to its first digit.
std::optional<std::uint64_t> number_before(std::string_view s, std::size_t& end) {
  while (end > 0 && is_whitespace(s[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && is_digit(s[start - 1])) --start;
  if (start == end) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = start; i < end; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(s[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  end = start;
  return value;
}

}  // namespace

std::vector<std::optional<std::size_t>> locate_names(std::string_view file, const std::vector<std::string>& names) {
  std::vector<std::optional<std::size_t>> found(names.size());
  if (names.empty()) return found;

  // The delimited names, the lengths among them, and the prefix they share.
  std::unordered_map<std::string, std::vector<std::size_t>> wanted;
  std::set<std::size_t> lengths;
  std::string prefix;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string token = "(" + names[i] + ")";
    if (i == 0) {
      prefix = token;
    } else {
      const auto diff = std::mismatch(prefix.begin(), prefix.end(), token.begin(), token.end());
      prefix.erase(diff.first, prefix.end());
    }
    lengths.insert(token.size());
    wanted[std::move(token)].push_back(i);
  }

  std::size_t missing = names.size();
  const std::boyer_moore_horspool_searcher searcher(prefix.begin(), prefix.end());
  for (auto it = file.begin(); missing > 0;) {
    it = std::search(it, file.end(), searcher);
    if (it == file.end()) break;
    const std::size_t at = static_cast<std::size_t>(it - file.begin());
    for (std::size_t length : lengths) {
      if (at + length > file.size()) break;
      auto hit = wanted.find(std::string(file.substr(at, length)));
      if (hit == wanted.end()) continue;
      for (std::size_t i : hit->second) {
        if (!found[i]) {
          found[i] = at + 1;
          --missing;
        }
      }
    }
    ++it;
  }
  return found;
}

namespace {

struct Header {
  ObjectId id;
  std::size_t end = 0;  // just after "obj"
};

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

// The nearest "number generation obj" before `pos` that `check` accepts. A
// word such as "object" in the text of a comment written earlier in the same
// page is passed over.
std::optional<Header> header_before(std::string_view file, std::size_t pos, const HeaderCheck& check) {
  if (pos < 4 || pos > file.size()) return std::nullopt;
  for (std::size_t from = pos - 4;;) {
    const std::size_t header = file.rfind(" obj", from);
    if (header == std::string_view::npos) return std::nullopt;
    const std::size_t after = header + 4;
    const bool keyword_ends = after == pos || is_whitespace(file[after]) || is_delimiter(file[after]);
    std::size_t end = header;
    const auto generation = keyword_ends ? number_before(file, end) : std::nullopt;
    const auto number = generation ? number_before(file, end) : std::nullopt;
    if (number && (end == 0 || is_whitespace(file[end - 1]) || is_delimiter(file[end - 1]))) {
      const ObjectId id{*number, *generation};
      if (!check || check(id, end)) return Header{id, after};
    }
    if (header == 0) return std::nullopt;
    from = header - 1;
  }
}

// The "<<" of the innermost dictionary around `pos` in [begin, end), and
// whether it is the outermost one; strings are skipped, the one holding
// `pos` ends the scan.
struct Enclosing {
  std::size_t open = 0;
  bool outermost = false;
};

std::optional<Enclosing> innermost_dictionary(std::string_view file, std::size_t begin, std::size_t pos) {
  std::vector<std::size_t> open;
  std::size_t first_open = std::string_view::npos;
  for (std::size_t i = begin; i < pos;) {
    const char c = file[i];
    if (c == '(') {
      const auto end = incremental::literal_string_end(file, i);
      if (!end || *end > pos) break;  // the string that holds the name
      i = *end;
    } else if (file.compare(i, 2, "<<") == 0) {
      if (first_open == std::string_view::npos) first_open = i;
      open.push_back(i);
      i += 2;
    } else if (file.compare(i, 2, ">>") == 0) {
      if (open.empty()) return std::nullopt;
      open.pop_back();
      i += 2;
    } else if (c == '<') {
      const std::size_t close = file.find('>', i + 1);
      if (close == std::string_view::npos || close > pos) return std::nullopt;
      i = close + 1;
    } else {
      ++i;
    }
  }
  if (open.empty()) return std::nullopt;
  return Enclosing{open.back(), open.size() == 1 && open.back() == first_open};
}

// Whether an object's body is a stream: its dictionary followed by the
// keyword "stream". The word elsewhere (in a string of an annotation written
// inside a page, say) does not make it one.
bool is_stream_object(std::string_view body) {
  const std::size_t open = body.find_first_not_of("\t\n\f\r ");
  if (open == std::string_view::npos || body.compare(open, 2, "<<") != 0) return false;
  const auto length = incremental::dict_end(body.substr(open));
  if (!length) return false;
  const std::size_t after = body.find_first_not_of("\t\n\f\r ", open + *length);
  return after != std::string_view::npos && body.compare(after, 6, "stream") == 0;
}

// Where to look for the object's "endobj": after its dictionary or array
// when the body is one, so that the word inside a string of it (a comment's
// text) ends nothing; else after the name.
std::size_t endobj_search_start(std::string_view file, std::size_t body_begin, std::size_t pos) {
  const std::size_t open = file.find_first_not_of("\t\n\f\r ", body_begin);
  if (open == std::string_view::npos || open > pos) return pos;
  std::optional<std::size_t> length;
  if (file.compare(open, 2, "<<") == 0) {
    length = incremental::dict_end(file.substr(open));
  } else if (file[open] == '[') {
    length = incremental::array_end(file.substr(open));
  }
  return length && open + *length > pos ? open + *length : pos;
}

}  // namespace

std::optional<ObjectId> object_before(std::string_view file, std::size_t pos, const HeaderCheck& check) {
  const auto header = header_before(file, pos, check);
  if (!header) return std::nullopt;
  return header->id;
}

std::optional<PlaceholderSite> placeholder_site(std::string_view file, std::size_t pos, const HeaderCheck& check) {
  const auto header = header_before(file, pos, check);
  if (!header) return std::nullopt;
  const std::size_t endobj = file.find("endobj", endobj_search_start(file, header->end, pos));
  if (endobj == std::string_view::npos) return std::nullopt;
  if (is_stream_object(file.substr(header->end, endobj - header->end))) return std::nullopt;

  const auto enclosing = innermost_dictionary(file, header->end, pos);
  if (!enclosing) return std::nullopt;
  const auto length = incremental::dict_end(file.substr(enclosing->open, endobj - enclosing->open));
  if (!length) return std::nullopt;
  PlaceholderSite site{header->id, header->end, endobj, enclosing->open, enclosing->open + *length, false};
  // Its own object when nothing but white space stands around the dictionary.
  const auto blank = [](std::string_view s) { return s.find_first_not_of("\t\n\f\r ") == std::string_view::npos; };
  site.whole_object = enclosing->outermost && blank(file.substr(site.body_begin, site.dict_begin - site.body_begin)) &&
                      blank(file.substr(site.dict_end, site.body_end - site.dict_end));
  return site;
}

}  // namespace folvane::forms
