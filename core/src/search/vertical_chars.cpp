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

bool writes_vertically(QPDFObjectHandle font) {
  try {
    if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return false;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (encoding.isName()) {
      const std::string name = encoding.getName();
      return name == "/V" || (name.size() > 2 && name.compare(name.size() - 2, 2, "-V") == 0);
    }
    if (encoding.isStream()) {
      QPDFObjectHandle mode = encoding.getDict().getKey("/WMode");
      return mode.isInteger() && mode.getIntValue() == 1;
    }
  } catch (const std::exception&) {
  }
  return false;
}

bool has_vertical_font(QPDFPageObjectHelper page) {
  try {
    QPDFObjectHandle fonts = page.getAttribute("/Resources", false).getKey("/Font");
    if (!fonts.isDictionary()) return false;
    for (const auto& [name, font] : fonts.ditems()) {
      if (writes_vertically(font)) return true;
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
    // The text of each vertical font by its resource name; none for a font
    // that writes horizontally (PDFium lists its characters).
    std::map<std::string, std::optional<CodeText>, std::less<>> texts;
    const auto text_of = [&](std::string_view name) -> const std::optional<CodeText>& {
      auto found = texts.find(name);
      if (found == texts.end()) {
        QPDFObjectHandle font = font_dicts.isDictionary() ? font_dicts.getKey(std::string(name))
                                                                : QPDFObjectHandle::newNull();
        std::optional<CodeText> text;
        if (writes_vertically(font)) text = CodeText::of(font).value_or(CodeText{});
        found = texts.emplace(std::string(name), std::move(text)).first;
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
      if (op.nesting != 0 || glyph.font.empty()) return false;
      const std::optional<CodeText>& font = text_of(glyph.font);
      if (!font || listed(glyph.x, glyph.y)) return false;
      const text::BoxF box = bounds_of(glyph.box);
      if (last && !goes_on(*last, box)) {
        out.codes.push_back(U' ');
        out.boxes.emplace_back();
      }
      std::u32string text = font->text(glyph.bytes);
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
