// Which glyphs a content cut takes: the caller's choice, asked per show
// operator and per glyph with where each stands.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

#include "contentcut/cut_geometry.h"

namespace folvane::contentcut {

// A show operator (Tj, TJ, ' or ") as a reader of the page counts it.
struct ShowOperator {
  // Among the operators of the page's own content that make a text object
  // (a font is set and it shows a non-empty string),
  // in content order: the index of the text object among the page's text
  // objects as PDFium lists them. Inside a form: none.
  std::size_t text_object = std::numeric_limits<std::size_t>::max();
  int nesting = 0;  // forms around it
};

// A glyph of a show operator, in user space.
struct ShownGlyph {
  GlyphBox box;
  double x = 0, y = 0;     // its origin, with the rise
  unsigned code = 0;       // its character code
  std::string_view bytes;  // the code as the string holds it
  // The resource name of its font ("/F1") in the resources of the content
  // that shows it; empty for a font set through the graphics state.
  std::string_view font;
  // Its font dictionary, however it was set (Tf or gs); null where none is.
  const QPDFObjectHandle* font_object = nullptr;
  // Placed in vertical writing: its font's CMap writes vertically
  // (FontMetrics::vertical), down the page by the vertical advances.
  bool vertical = false;
};

struct GlyphChoice {
  // Whether any glyph of the operator may be taken, given the rectangle
  // around every glyph box and origin it draws. Most operators of a page
  // are far from what is cut: they are only followed.
  std::function<bool(const ShowOperator&, const Bounds& around)> may_take;
  // Whether the glyph goes.
  std::function<bool(const ShowOperator&, const ShownGlyph&)> takes;
  // Glyphs of a font whose widths are unknown may stay as they are (the
  // caller checks what was taken, CutContent::removed_at); else such a
  // font where glyphs are shown makes the cut fail.
  bool leaves_unplaced = false;
  // Whether every glyph of the operator goes, asked before its glyphs are
  // placed (may be empty: the choice is then by glyph). Given, an operator
  // in a font whose widths are unknown goes whole or stays whole; where the
  // text goes on from is then unknown until it is placed anew.
  std::function<bool(const ShowOperator&)> takes_whole;
  // Told of each operator whose glyphs cannot be placed (a font whose
  // widths are unknown, a text position lost), with the rectangle its
  // glyphs may reach (user space; the whole plane where the position is
  // lost). Given, such an operator is followed and stays as it is, and the
  // cut goes on.
  std::function<void(const ShowOperator&, const Bounds& reach)> unplaced;
};

}  // namespace folvane::contentcut
