/*
 * Judges a font by one of two routes: a fixed set of characters for fonts that are not embedded or
 * not subsets, and a scan of the document's pages for embedded subsets. uncovered_chars picks the
 * route and gathers the result; font_covers_text only asks whether that result is empty, and
 * avoids tests further strings against a result already at hand. Nothing is remembered between
 * calls, so repeated questions about a subset font load the pages again.
 */
#include "textedit/glyph_coverage.h"

#include <set>
#include <unordered_map>

#include "edit/document_font.h"
#include "text/object_texts.h"
#include "textedit/subset_fonts.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::textedit {
namespace {

constexpr char32_t kFallbackChars[] = {0x20AC, 0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014, 0x2022, 0x2026, 0x2122};

// Order and repeats stay: "a b a" gives "aba". Text of white space alone gives an empty string.
std::u32string needed_chars(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : util::to_code_points(utf8)) {
    if (!util::is_whitespace(c)) out.push_back(c);
  }
  return out;
}

// The characters of `needed` shown on any page by a text object in the
// edited font: of the same base name, or, when subsets of several tags share
// that name, the very same font. The scan ends once all are found, or at the
// first page that does not load.
std::set<char32_t> shown_chars(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, pdfium::FPDF_FONT edited,
                               const std::string& name, bool by_name, const std::u32string& needed) {
  std::set<char32_t> shown;
  // `missing` only steers the early stop. `shown` also takes characters nobody asked for, so look
  // characters up in it rather than comparing the sets.
  std::set<char32_t> missing(needed.begin(), needed.end());
  for (int index = 0; !missing.empty(); ++index) {
    // Per page: a font of a closed page may leave its address to another.
    std::unordered_map<pdfium::FPDF_FONT, bool> same_name;
    pdfium::FPDF_PAGE raw = api.FPDF_LoadPage(document, index);
    // An index past the last page also gives null, so the loop needs no page count.
    if (!raw) break;
    engine::LoadedPage page(api, raw);
    const int count = api.FPDFPage_CountObjects(raw);
    std::vector<pdfium::FPDF_PAGEOBJECT> matching;
    for (int i = 0; i < count; ++i) {
      pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(raw, i);
      if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) continue;
      pdfium::FPDF_FONT font = api.FPDFTextObj_GetFont(object);
      if (!font) continue;
      // The name is fetched once per font and page, however many objects share the font.
      auto known = same_name.find(font);
      if (known == same_name.end()) {
        known = same_name.emplace(font, font == edited || (by_name && edit::base_font_name(api, font) == name)).first;
      }
      if (known->second) matching.push_back(object);
    }
    if (matching.empty()) continue;
    pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(raw));
    // Without a text page only this page is passed over; the scan goes on.
    if (!text_page) continue;
    const text::ObjectTexts texts(api, text_page.get());
    for (pdfium::FPDF_PAGEOBJECT object : matching) {
      for (char32_t c : util::to_code_points(texts.text_of(object))) {
        shown.insert(c);
        missing.erase(c);
      }
    }
  }
  return shown;
}

}  // namespace

// "ABCDEF+Arial" gives "Arial" and true; "ABCDE1+Arial" and the bare seven bytes "ABCDEF+" come
// back whole with false.
std::pair<std::string, bool> strip_subset_prefix(std::string_view name) {
  if (name.size() >= 8 && name[6] == '+') {
    bool tag = true;
    for (std::size_t i = 0; i < 6; ++i) tag = tag && name[i] >= 'A' && name[i] <= 'Z';
    if (tag) return {std::string(name.substr(7)), true};
  }
  return {std::string(name), false};
}

// Makes no exception for white space (U+3000 gives false), so callers filter with needed_chars
// first.
bool simple_rule_covers(char32_t c) {
  if (c < 0x250) return true;
  for (char32_t f : kFallbackChars) {
    if (c == f) return true;
  }
  return false;
}

bool simple_rule_covers(std::string_view utf8) {
  for (char32_t c : needed_chars(utf8)) {
    if (!simple_rule_covers(c)) return false;
  }
  return true;
}

std::set<char32_t> uncovered_chars(const pdfium::Pdfium& api, const engine::EngineDoc& doc, pdfium::FPDF_FONT font,
                                   std::string_view utf8) {
  const std::u32string needed = needed_chars(utf8);
  std::set<char32_t> out;
  if (needed.empty()) return out;
  const auto by_simple_rule = [&] {
    for (char32_t c : needed) {
      if (!simple_rule_covers(c)) out.insert(c);
    }
    return out;
  };
  // PDFium answers -1 on failure, which counts as not embedded here.
  const bool embedded = api.FPDFFont_GetIsEmbedded(font) == 1;
  if (!embedded) return by_simple_rule();
  // PDFium gives the name without its subset tag; the file tells the tags.
  const std::string name = edit::base_font_name(api, font);
  const SubsetNames subsets = subset_font_names(api, doc);
  const auto tags = subsets.find(strip_subset_prefix(name).first);
  const bool subset = strip_subset_prefix(name).second || tags != subsets.end();
  if (!subset) return by_simple_rule();
  // With one tag the name identifies the subset. With two, an "A" shown in one subset proves
  // nothing about the other, so only the same font handle counts. A name missing from the map
  // carries its own tag, which the comparison then includes.
  const bool by_name = tags == subsets.end() || tags->second.size() == 1;
  const std::set<char32_t> shown = shown_chars(api, doc.document(), font, name, by_name, needed);
  for (char32_t c : needed) {
    if (!shown.count(c)) out.insert(c);
  }
  return out;
}

bool font_covers_text(const pdfium::Pdfium& api, const engine::EngineDoc& doc, pdfium::FPDF_FONT font,
                      std::string_view utf8) {
  return uncovered_chars(api, doc, font, utf8).empty();
}

bool avoids(std::string_view utf8, const std::set<char32_t>& uncovered) {
  for (char32_t c : util::to_code_points(utf8)) {
    if (uncovered.count(c)) return false;
  }
  return true;
}

}  // namespace folvane::textedit
