/*
 * Looks for redacted words in texts and takes them out. The constructor folds the terms once, as
 * the page search folds a query. holds and without_terms first ask may_hold, a cheap byte test,
 * and only then search the code points with search::find_hit_spans. bytes_hold goes its own way:
 * it compares raw bytes with the terms as they were given, not folded.
 */
#include "redact/term_removal.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "search/page_search.h"
#include "search/search_folding.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::redact {

TermRemoval::TermRemoval(const std::vector<RedactedTerm>& terms) {
  // A word redacted at many places is one term: each text is searched for
  // it once.
  std::set<std::pair<std::u32string, bool>> listed;
  for (const RedactedTerm& t : terms) {
    std::u32string folded = search::fold_query(t.text);
    // The whole-word flag is part of the key: the same word with both flags stays as two terms,
    // since they find different places.
    if (folded.empty() || !listed.emplace(folded, t.whole_word).second) continue;
    std::string plain;
    for (char32_t c : folded) {
      // One such character empties plain for the whole term. A folded term with a space in it
      // therefore makes may_hold answer true, and the real search decides.
      if (c == 0 || c >= 0x80 || util::is_whitespace(c)) {
        plain.clear();
        break;
      }
      plain += static_cast<char>(c);
    }
    terms_.push_back({std::move(folded), t.whole_word, std::move(plain)});
    // Kept without folding and without the flag, for bytes_hold. That lowers just the bytes it
    // looks in, so the terms have to come in lower case.
    if (std::find(utf8_terms_.begin(), utf8_terms_.end(), t.text) == utf8_terms_.end()) utf8_terms_.push_back(t.text);
  }
}

// Most texts looked at (names, titles, link targets) are ASCII: the search
// folds ASCII only by lowering its upper case and joining white space, so
// such a text that holds no term's bytes needs no search.
bool TermRemoval::may_hold(std::string_view utf8) const {
  std::string lower(utf8.size(), '\0');
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Folding beyond ASCII can do more than lower a letter, so the byte test cannot rule such a
    // text out.
    if (c == 0 || c >= 0x80) return true;
    lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return std::any_of(terms_.begin(), terms_.end(),
                     [&](const Term& t) { return t.plain.empty() || lower.find(t.plain) != std::string::npos; });
}

bool TermRemoval::holds(std::string_view utf8) const {
  if (terms_.empty() || !may_hold(utf8)) return false;
  const std::u32string text = util::to_code_points(utf8);
  const std::vector<char32_t> codes(text.begin(), text.end());
  return std::any_of(terms_.begin(), terms_.end(),
                     [&](const Term& t) { return !search::find_hit_spans(codes, t.folded, t.whole_word).empty(); });
}

bool TermRemoval::bytes_hold(std::string_view bytes) const {
  if (terms_.empty()) return false;
  std::string lower(bytes);
  // The unsigned char parameter is needed: std::tolower is undefined for negative values, which
  // bytes from 0x80 up may be as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(utf8_terms_.begin(), utf8_terms_.end(),
                     [&](const std::string& t) { return lower.find(t) != std::string::npos; });
}

std::string TermRemoval::without_terms(std::string_view utf8) const {
  if (terms_.empty() || !may_hold(utf8)) return std::string(utf8);
  const std::u32string chars = util::to_code_points(utf8);
  const std::vector<char32_t> codes(chars.begin(), chars.end());
  // Hits of all terms are marked on the unchanged text before anything is dropped, so overlapping
  // hits merge and no removal creates or hides a hit for a later term.
  std::vector<bool> gone(chars.size(), false);
  bool any = false;
  for (const Term& term : terms_) {
    for (const search::HitSpan& span : search::find_hit_spans(codes, term.folded, term.whole_word)) {
      // span.last is the hit's last character itself, hence the + 1 for the end of the range.
      std::fill(gone.begin() + static_cast<std::ptrdiff_t>(span.first),
                gone.begin() + static_cast<std::ptrdiff_t>(span.last + 1), true);
      any = true;
    }
  }
  if (!any) return std::string(utf8);
  // White space waits in `space` until the next kept character shows whether something was taken
  // out around it. "Brief Jansen 2024" without "jansen" collects two spaces and keeps one: "Brief
  // 2024". In "Jansen brief" kept is still empty at the "b", so the space goes.
  std::u32string kept, space;
  bool taken_out = false;  // since the last character kept that is not white space
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (gone[i]) {
      taken_out = true;
    } else if (util::is_whitespace(chars[i])) {
      space.push_back(chars[i]);
    } else {
      if (!taken_out) {
        kept += space;
      } else if (!space.empty() && !kept.empty()) {
        kept.push_back(space.front());
      }
      kept.push_back(chars[i]);
      space.clear();
      taken_out = false;
    }
  }
  // White space at the end stays only if no hit lies in or before it since the last kept
  // character: "brief Jansen" gives "brief".
  if (!taken_out) kept += space;
  return util::to_utf8(kept);
}

}  // namespace folvane::redact
