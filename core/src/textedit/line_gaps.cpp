/*
 * Measures the word gaps of lines already on a page and writes words back with a chosen gap.
 * line_word_gaps ties page objects to lines, walks the page's characters once while a LineState
 * per line collects gaps, then reduces each list to one value; usual_gap reduces those values
 * across lines in the same way. spaced_words turns a gap into a TJ array. Gaps are in thousandths
 * of the unit throughout, the scale that TJ positioning uses.
 */
#include "textedit/line_gaps.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/pdfium_failure.h"
#include "text/glyph_gaps.h"
#include "text/word_break.h"
#include "util/unicode_whitespace.h"

namespace folvane::textedit {
namespace {

// TeX's word gap where its fonts have no space glyph: a third of the size.
constexpr double kGapWithoutSpace = 333;

// Differences of a gap from a space's advance below this are left out.
constexpr double kSameGap = 2;

// Two decimals with trailing zeros trimmed, in plain notation, since PDF numbers have no exponent
// form.
std::string number(double v) { return QPDFObjectHandle::newReal(v, 2, true).unparse(); }

struct LineState {
  text::PlacedGlyph last;    // the line's last glyph so far
  bool space_since = false;  // white space followed it
  std::vector<double> gaps;
};

}  // namespace

engine::Result<std::vector<std::optional<double>>> line_word_gaps(const pdfium::Pdfium& api,
                                                                  const engine::EngineDoc& doc, std::uint32_t page,
                                                                  const std::vector<std::vector<std::uint32_t>>& lines,
                                                                  const text::Matrix& matrix, float unit) {
  std::vector<std::optional<double>> out(lines.size());
  const float k = std::hypot(matrix.a, matrix.b);
  // The negated comparisons also catch NaN. The result still has one entry per line, all of them
  // none.
  if (!(unit > 0) || !(k > 0)) return out;
  const text::Direction u{matrix.a / k, matrix.b / k};
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  // Keyed by object handle, because the text page names a character's object and not its index. An
  // object listed under two lines counts for the later one.
  std::map<pdfium::FPDF_PAGEOBJECT, std::size_t> line_of;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (std::uint32_t i : lines[l]) {
      if (pdfium::FPDF_PAGEOBJECT o = api.FPDFPage_GetObject(loaded.value().get(), static_cast<int>(i))) line_of[o] = l;
    }
  }
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(loaded.value().get()));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  std::vector<LineState> states(lines.size());
  const int count = api.FPDFText_CountChars(text_page.get());
  std::optional<std::size_t> previous;  // the line of the character before
  for (int i = 0; i < count; ++i) {
    const char32_t c = api.FPDFText_GetUnicode(text_page.get(), i);
    const auto found = line_of.find(api.FPDFText_GetTextObject(text_page.get(), i));
    const std::optional<std::size_t> line =
        found == line_of.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    const text::PlacedGlyph glyph = line ? text::placed_glyph(api, text_page.get(), i, c) : text::PlacedGlyph{};
    if (!glyph.placed) {
      // White space (or a space the text page made up) after a line's glyph.
      const std::optional<std::size_t> owner = line ? line : previous;
      // A space without a listed object is credited to the line of the character just before it.
      if (owner && (c == 0 || util::is_whitespace(c))) states[*owner].space_since = true;
      previous = line;
      continue;
    }
    LineState& s = states[*line];
    text::GlyphGap gap;
    if (text::gap_between(s.last, glyph, u, gap)) {
      // Only glyphs on one baseline, the second after the first.
      const float across = static_cast<float>((glyph.x - s.last.x) * -u.y + (glyph.y - s.last.y) * u.x);
      // The offset across the writing direction must stay under half the height: at height 12,
      // baselines 5 apart still count as one line, 6 apart do not.
      const bool same_line = std::fabs(across) < 0.5f * gap.height;
      if (same_line && gap.gap > 0 && (s.space_since || text::is_word_break(gap.gap, gap.height))) {
        // A gap of 3 at unit 12 is stored as 250.
        s.gaps.push_back(gap.gap / unit * 1000);
      }
    }
    // Moves on even when no gap was recorded, so a gap is measured between neighbouring placed
    // glyphs of the line and not across a skipped one.
    s.last = glyph;
    s.space_since = false;
    previous = line;
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::vector<double>& gaps = states[l].gaps;
    if (gaps.empty()) continue;
    std::sort(gaps.begin(), gaps.end());
    // With four gaps 250, 260, 300 and 900 the index is 1 and the result 260: a measured value,
    // not an average.
    out[l] = gaps[(gaps.size() - 1) / 2];
  }
  return out;
}

std::optional<double> usual_gap(const std::vector<std::optional<double>>& gaps) {
  std::vector<double> known;
  for (const std::optional<double>& g : gaps) {
    if (g) known.push_back(*g);
  }
  if (known.empty()) return std::nullopt;
  std::sort(known.begin(), known.end());
  return known[(known.size() - 1) / 2];
}

double FontGap::gap() const {
  if (cell) return *cell;
  if (space) return *space;
  return kGapWithoutSpace;
}

std::string spaced_words(const std::vector<std::string>& words, const std::optional<std::string>& space,
                         const FontGap& font, double gap) {
  // What positioning each gap takes besides the space glyph, if any.
  const double shift = space && font.space ? gap - *font.space : gap;
  std::string out = "[";
  std::string run;
  double pending = 0;
  const auto flush = [&] {
    if (!run.empty()) out += QPDFObjectHandle::newString(run).unparse();
    run.clear();
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      if (space) run += *space;
      // Empty words let this add up: with gap 300 and a space of 250, the words "a", "", "b" put
      // two spaces in the run and leave 100 pending.
      pending += shift;
    }
    if (words[i].empty()) continue;
    if (std::fabs(pending) >= kSameGap) {
      flush();
      // TJ numbers are subtracted from the position, so a wider gap needs a negative number. The
      // run, spaces included, is flushed first to keep the order.
      out += " " + number(-pending) + " ";
    }
    // A remainder too small to write is dropped here and does not build up over the line.
    pending = 0;
    run += words[i];
  }
  flush();
  return out + "]";
}

}  // namespace folvane::textedit
