#include "search/vertical_chars.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "contentcut/content_items.h"
#include "search/code_text.h"

namespace folvane::search {
namespace {

using contentcut::GlyphBox;
using contentcut::ShownGlyph;
using contentcut::ShowOperator;

// As deep as a content walk goes into forms drawn by forms.
constexpr int kFormDepth = 8;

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

bool writes_vertically(QPDFObjectHandle font, contentcut::FontMetricsCache& fonts) {
  // Only a composite font writes vertically; the others are not read.
  if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return false;
  std::optional<contentcut::FontMetrics> direct;
  const contentcut::FontMetrics* metrics = nullptr;
  if (font.isIndirect()) {
    metrics = contentcut::placing_metrics(font, fonts);
  } else if ((direct = contentcut::read_placing_metrics(font))) {
    metrics = &*direct;
  }
  return metrics && metrics->vertical;
}

// Whether the resources name a font of vertical writing, by Tf (/Font) or
// gs (an ExtGState's /Font), or a form they list does, as deep as the walk
// goes into forms; `seen` holds the forms looked at.
bool resources_write_vertically(QPDFObjectHandle resources, contentcut::FontMetricsCache& fonts, int depth,
                                std::set<QPDFObjGen>& seen) {
  if (!resources.isDictionary()) return false;
  if (QPDFObjectHandle dicts = resources.getKey("/Font"); dicts.isDictionary()) {
    for (auto [name, font] : dicts.ditems()) {
      if (writes_vertically(font, fonts)) return true;
    }
  }
  if (QPDFObjectHandle states = resources.getKey("/ExtGState"); states.isDictionary()) {
    for (auto [name, state] : states.ditems()) {
      QPDFObjectHandle font = state.isDictionary() ? state.getKey("/Font") : QPDFObjectHandle::newNull();
      if (font.isArray() && font.getArrayNItems() == 2 && writes_vertically(font.getArrayItem(0), fonts)) return true;
    }
  }
  QPDFObjectHandle forms = resources.getKey("/XObject");
  if (!forms.isDictionary() || depth >= kFormDepth) return false;
  for (auto [name, form] : forms.ditems()) {
    if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    if (form.isIndirect() && !seen.insert(form.getObjGen()).second) continue;
    if (resources_write_vertically(form.getDict().getKey("/Resources"), fonts, depth + 1, seen)) return true;
  }
  return false;
}

}  // namespace

bool has_vertical_font(QPDFPageObjectHelper page, contentcut::FontMetricsCache& fonts) {
  try {
    std::set<QPDFObjGen> seen;
    return resources_write_vertically(page.getAttribute("/Resources", false), fonts, 0, seen);
  } catch (const std::exception&) {
  }
  return false;
}

std::optional<VerticalChars> vertical_chars(QPDF& pdf, QPDFPageObjectHelper page,
                                            const std::function<bool(double x, double y)>& listed,
                                            contentcut::FontMetricsCache* fonts) {
  try {
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    const std::optional<std::string> content = contentcut::page_content(page);
    if (!content) return std::nullopt;
    // The text of each font of vertical writing, read when the walk places
    // a glyph of it, by the font dictionary however the content set it (Tf
    // in the page's or a form's resources, gs): the last one asked first.
    std::vector<std::pair<QPDFObjectHandle, CodeText>> texts;
    const auto text_of = [&texts](const QPDFObjectHandle& font) -> const CodeText& {
      auto found = std::find_if(texts.rbegin(), texts.rend(), [&](auto& t) { return t.first.isSameObjectAs(font); });
      if (found != texts.rend()) {
        std::iter_swap(found, texts.rbegin());
      } else {
        texts.emplace_back(font, CodeText::of(font).value_or(CodeText{}));
      }
      return texts.back().second;
    };
    VerticalChars out;
    std::optional<text::BoxF> last;
    contentcut::CutRequest request;
    request.fonts = fonts;
    request.reads_forms = true;
    request.choice.leaves_unplaced = true;
    request.choice.may_take = [](const ShowOperator&, const contentcut::Bounds&) { return true; };
    request.choice.unplaced = [](const ShowOperator&, const contentcut::Bounds&) {};
    request.choice.takes = [&](const ShowOperator&, const ShownGlyph& glyph) {
      // Horizontal writing is PDFium's to list.
      if (!glyph.vertical || !glyph.font_object || listed(glyph.x, glyph.y)) return false;
      QPDFObjectHandle font = *glyph.font_object;  // qpdf asks nothing of a const handle
      if (!font.isDictionary()) return false;
      const text::BoxF box = bounds_of(glyph.box);
      if (last && !goes_on(*last, box)) {
        out.codes.push_back(U' ');
        out.boxes.emplace_back();
      }
      std::u32string text = text_of(font).text(glyph.bytes);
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
