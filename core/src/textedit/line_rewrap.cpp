/*
 * Splits text into paragraphs and fills lines greedily, word by word, against a list of widths.
 * paragraphs does the splitting for both split_trimmed_lines and rewrap_lines; the simpler
 * rewrap_lines overload forwards to the one whose measure also gets the line number.
 */
#include "textedit/line_rewrap.h"

#include <algorithm>

#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::textedit {
namespace {

// Maximal runs of characters that are not white space.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = util::next_code_point(text, i);
    if (util::is_whitespace(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next word.
      current.clear();
    } else {
      // Copies the character's original bytes instead of encoding it again.
      current.append(text.substr(at, i - at));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

}  // namespace

std::vector<std::string_view> paragraphs(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    std::string_view piece = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // Text ending in a line break gives a last empty piece: "a\n" yields "a" and "".
    out.push_back(piece);
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  return out;
}

std::vector<std::string> split_trimmed_lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view p : paragraphs(text)) out.emplace_back(util::trim_whitespace(p));
  return out;
}

std::vector<std::string> rewrap_lines(std::string_view text, const std::vector<float>& widths,
                                      const std::function<float(const std::string&)>& measure) {
  return rewrap_lines(text, widths, [&](const std::string& s, std::size_t) { return measure(s); });
}

std::vector<std::string> rewrap_lines(std::string_view text, const std::vector<float>& widths,
                                      const std::function<float(const std::string&, std::size_t)>& measure) {
  std::vector<std::string> out;
  const auto width_of = [&](std::size_t i) {
    if (widths.empty()) return 0.0f;
    // Lines past the end of the list reuse the last width.
    return widths[std::min(i, widths.size() - 1)];
  };
  for (std::string_view paragraph : paragraphs(text)) {
    std::string current;
    for (std::string& word : words_of(paragraph)) {
      // The first word is taken unmeasured, which is how an overlong word gets its own line
      // without looping.
      if (current.empty()) {
        current = std::move(word);
        continue;
      }
      std::string candidate = current + " " + word;
      // The number of finished lines is the index of the current one, counted across paragraphs.
      // At width 100 a candidate of 100.4 stays and one of 100.6 breaks.
      if (measure(candidate, out.size()) <= width_of(out.size()) + 0.5f) {
        current = std::move(candidate);
      } else {
        out.push_back(std::move(current));
        current = std::move(word);
      }
    }
    out.push_back(std::move(current));
  }
  return out;
}

}  // namespace folvane::textedit
