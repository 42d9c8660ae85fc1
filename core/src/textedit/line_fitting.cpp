/*
 * Wraps text by giving rewrap_lines a width function that measures candidates as PDFium text
 * objects, then goes over the finished lines to settle their gaps. The first pass only decides
 * whether a line may close its gaps; the second works out by how much. Widths are cached per font
 * and string for the length of one call.
 */
#include "textedit/line_fitting.h"

#include <algorithm>
#include <map>
#include <utility>

#include "textedit/line_objects.h"
#include "textedit/line_rewrap.h"
#include "util/utf8_codec.h"

namespace folvane::textedit {
namespace {

// How far a line may close its gaps to keep its words: a fifth.
constexpr double kClosing = 0.8;

// Counts runs of characters other than spaces, so "a  b" has two words.
std::size_t word_count(const std::string& s) {
  std::size_t words = 0;
  bool in_word = false;
  for (char c : s) {
    if (c != ' ' && !in_word) ++words;
    in_word = c != ' ';
  }
  return words;
}

}  // namespace

std::vector<std::string> fit_lines(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, float size, float k,
                                   std::string_view text, const std::vector<float>& widths, const LineFit& fit,
                                   std::vector<std::optional<double>>& gaps) {
  std::map<std::pair<pdfium::FPDF_FONT, std::string>, float> cache;
  const auto measure = [&](pdfium::FPDF_FONT font, const std::string& s) {
    auto known = cache.find({font, s});
    if (known != cache.end()) return known->second;
    float width = 0;
    if (auto o = new_line_object(api, document, font, size, s)) {
      if (pdfium::FS_QUADPOINTSF q; api.FPDFPageObj_GetRotatedBounds(o->get(), &q)) {
        width = (std::max({q.x1, q.x2, q.x3, q.x4}) - std::min({q.x1, q.x2, q.x3, q.x4})) * k;
      }
    }
    // A failed measurement is cached as width 0 too.
    cache.emplace(std::make_pair(font, s), width);
    return width;
  };
  // The space as PDFium sets it in a font, by the text's first letter.
  std::string letter;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const char32_t c = util::next_code_point(text, at);
    if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r') {
      letter = std::string(text.substr(from, at - from));
      break;
    }
  }
  const auto set_space = [&](pdfium::FPDF_FONT font) {
    // The difference cancels the letters' own extent: 12.5 for "a a" less 10 for "aa" leaves a
    // space of 2.5.
    return letter.empty() ? 0.0f : measure(font, letter + " " + letter) - measure(font, letter + letter);
  };
  // Points per thousandth of the size.
  const float unit = size * k / 1000;
  const auto width_with = [&](const std::string& s, std::optional<double> gap) {
    const pdfium::FPDF_FONT font = fit.font_of(s);
    const float spaces = static_cast<float>(std::count(s.begin(), s.end(), ' '));
    // Swaps the font's space for the wanted gap: at a unit of 0.01, a gap of 300 is 3 points, so
    // two spaces of 2.5 add 1 point in total.
    return measure(font, s) + (gap ? spaces * (static_cast<float>(*gap) * unit - set_space(font)) : 0.0f);
  };
  // Lines beyond the list use its last width.
  const auto limit = [&](std::size_t line) { return widths.empty() ? 0.0f : widths[std::min(line, widths.size() - 1)]; };

  std::vector<std::string> lines = rewrap_lines(text, widths, [&](const std::string& s, std::size_t line) {
    // Width 0 makes a held line fit whatever its limit.
    if (fit.held(s, line)) return 0.0f;
    const std::optional<double> gap = fit.gap(line);
    const float width = width_with(s, gap);
    if (gap && width > limit(line) + 0.5f && word_count(s) <= fit.words_before(line)) {
      return width_with(s, *gap * kClosing);
    }
    return width;
  });

  gaps.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<double> gap = fit.gap(i);
    const float spaces = static_cast<float>(std::count(lines[i].begin(), lines[i].end(), ' '));
    if (gap && spaces > 0 && !fit.held(lines[i], i)) {
      const float over = width_with(lines[i], gap) - limit(i);
      // Spreads the excess over the spaces, but never below four fifths of the gap. At a unit of
      // 0.01, 1.2 points over 4 spaces takes 30 off 300, giving 270; an excess of 4 points would
      // give 200 and stops at 240.
      if (over > 0) gap = std::max(*gap * kClosing, *gap - over / spaces / unit);
    }
    gaps.push_back(gap);
  }
  return lines;
}

}  // namespace folvane::textedit
