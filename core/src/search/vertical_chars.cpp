#include "search/vertical_chars.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "contentcut/content_items.h"
#include "search/code_text.h"

namespace folvane::search {
namespace {

using contentcut::GlyphBox;
using contentcut::ShownGlyph;
using contentcut::ShowOperator;

text::BoxF bounds_of(const GlyphBox& g) {
  const double xs[] = {g.x, g.x + g.wx, g.x + g.hx, g.x + g.wx + g.hx};
  const double ys[] = {g.y, g.y + g.wy, g.y + g.hy, g.y + g.wy + g.hy};
  return {static_cast<float>(*std::min_element(std::begin(xs), std::end(xs))),
          static_cast<float>(*std::min_element(std::begin(ys), std::end(ys))),
          static_cast<float>(*std::max_element(std::begin(xs), std::end(xs))),
          static_cast<float>(*std::max_element(std::begin(ys), std::end(ys)))};
}

// Whether `next` goes on the column of `last`: its centre no further from
// the centre of `last` than one and a half times the larger side of `last`
// (the next glyph down, or one a little spaced).
bool goes_on(const text::BoxF& last, const text::BoxF& next) {
  const float dx = (next.left + next.right - last.left - last.right) / 2;
  const float dy = (next.bottom + next.top - last.bottom - last.top) / 2;
  const float side = std::max(last.right - last.left, last.top - last.bottom);
  return side > 0 && std::hypot(dx, dy) <= 1.5f * side;
}

}  // namespace

bool has_vertical_font(QPDFPageObjectHelper page, contentcut::FontMetricsCache& fonts) {
  try {
    QPDFObjectHandle dicts = page.getAttribute("/Resources", false).getKey("/Font");
    if (!dicts.isDictionary()) return false;
    for (auto [name, font] : dicts.ditems()) {
      // Only a composite font writes vertically; the others are not read.
      if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) continue;
      std::optional<contentcut::FontMetrics> direct;
      const contentcut::FontMetrics* metrics = nullptr;
      if (font.isIndirect()) {
        metrics = contentcut::placing_metrics(font, fonts);
      } else if ((direct = contentcut::read_placing_metrics(font))) {
        metrics = &*direct;
      }
      if (metrics && metrics->vertical) return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

std::optional<VerticalChars> vertical_chars(QPDF& pdf, QPDFPageObjectHelper page,
                                            const std::function<bool(double x, double y)>& listed,
                                            contentcut::FontMetricsCache* fonts) {
  try {
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle font_dicts = resources.getKey("/Font");
    const std::optional<std::string> content = contentcut::page_content(page);
    if (!content) return std::nullopt;
    // The text of each font of vertical writing by its resource name, read
    // when the walk places a glyph of it.
    std::map<std::string, CodeText, std::less<>> texts;
    const auto text_of = [&](std::string_view name) -> const CodeText& {
      auto found = texts.find(name);
      if (found == texts.end()) {
        QPDFObjectHandle font = font_dicts.isDictionary() ? font_dicts.getKey(std::string(name))
                                                                : QPDFObjectHandle::newNull();
        found = texts.emplace(std::string(name), CodeText::of(font).value_or(CodeText{})).first;
      }
      return found->second;
    };
    VerticalChars out;
    std::optional<text::BoxF> last;
    contentcut::CutRequest request;
    request.fonts = fonts;
    request.choice.leaves_unplaced = true;
    request.choice.may_take = [](const ShowOperator& op, const contentcut::Bounds&) { return op.nesting == 0; };
    request.choice.unplaced = [](const ShowOperator&, const contentcut::Bounds&) {};
    request.choice.takes = [&](const ShowOperator& op, const ShownGlyph& glyph) {
      // Horizontal writing is PDFium's to list.
      if (op.nesting != 0 || !glyph.vertical || glyph.font.empty() || listed(glyph.x, glyph.y)) return false;
      const text::BoxF box = bounds_of(glyph.box);
      if (last && !goes_on(*last, box)) {
        out.codes.push_back(U' ');
        out.boxes.emplace_back();
      }
      std::u32string text = text_of(glyph.font).text(glyph.bytes);
      if (text.empty()) text = U"\uFFFD";
      for (const char32_t c : text) {
        out.codes.push_back(c);
        out.boxes.emplace_back(box);
      }
      last = box;
      return false;
    };
    if (!contentcut::cut_content(pdf, *content, resources, request)) return std::nullopt;
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace folvane::search
