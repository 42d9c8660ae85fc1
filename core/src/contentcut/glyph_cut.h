// Redaction of text in a page's content stream: every glyph whose box meets
// an area is taken out of the text-showing operator that drew it, and the
// glyphs around it stay text, drawn where they were (the gap becomes a TJ
// offset). The stream is read with qpdf's content parser and the state that
// places glyphs is followed (q/Q, cm, BT, Tc, Tw, Tz, TL, Tf and gs /Font, Ts, Td, TD, Tm,
// T*, Tj, TJ, ' and "); everything but the changed operators is copied byte
// for byte. A fill of axis-parallel rectangles (a rule, a table's lines)
// or a stroke of lines along the axes that meets an area keeps its pieces
// outside the areas; an image drawn over an area is drawn as a copy whose
// pixels under the areas are black. A marked-content sequence that lost glyphs loses the text that
// stands in for them (/ActualText, /Alt, /E).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/content_items.h"
#include "contentcut/font_metrics.h"
#include "redact/glyph_ink.h"
#include "redact/redact_area.h"

namespace folvane::redact {

// A glyph's box in user space: the parallelogram of its advance width and
// the font's height, as its origin and two edge vectors.
struct GlyphBox {
  double x = 0, y = 0;    // origin at the font's descent
  double wx = 0, wy = 0;  // along the advance
  double hx = 0, hy = 0;  // from descent to ascent
};

// Whether the glyph box and the area share a part of positive size.
bool glyph_meets(const GlyphBox& glyph, const RedactArea& area);

struct CutContent {
  std::string content;       // the stream without the glyphs under the areas
  std::size_t removed = 0;   // glyphs taken out
  std::size_t cut_drawings = 0;  // rectangles, lines and images cut around the areas
  // The resources the stream uses: the given ones, or a copy in which forms
  // that lost glyphs are replaced by cut copies.
  QPDFObjectHandle resources;
};

// The metrics of the fonts cuts in one file have read, by font object: the
// cut of the next page there reads a font it shares once only.
using FontMetricsCache = std::map<QPDFObjGen, std::optional<FontMetrics>>;

// The content cut against the areas (user space of the content), with fonts
// from `resources`. None when a text-showing operator's glyphs cannot be
// placed (a font whose widths are unknown, a zero font size where a glyph
// goes) or the content cannot be parsed: the caller then keeps the stream.
// With `ink`, a glyph at one of its origins goes when its ink is covered
// (or its box meets an area and the ink is not known there).
std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const std::vector<RedactArea>& areas, const GlyphInk* ink = nullptr,
                                      FontMetricsCache* fonts = nullptr);

// The text state of a show operator that lost glyphs in a text cut.
struct ShownStyle {
  std::string font;  // its resource name, "/F1"
  double size = 0;
  // The operators that set the fill colour as the content writes them
  // ("/Cs1 cs 0 0 0 1 scn", "0 0 0 1 k"); empty for the initial black.
  std::string fill;
  int render_mode = 0;
  std::size_t glyphs = 0;  // how many it lost
};

struct ShownTextCut {
  std::string content;  // every q closed again and a text object ended
  std::size_t removed = 0;
  std::vector<ShownStyle> styles;  // in content order
};

// The content without the glyphs the areas take (a hit's area by the
// centres of the glyphs' boxes), cut in the show operators that drew them;
// drawings, images and forms stay as they are. None where cut_content
// gives none for text.
std::optional<ShownTextCut> cut_text_only(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                     const std::vector<RedactArea>& areas);

// Whether every image the page draws over an area can be blackened in its
// content stream: an image XObject of 8-bit gray, RGB or CMYK samples that
// qpdf decodes, with a soft mask of 8-bit gray samples if any. An inline
// image or one of other samples cannot; it is treated through PDFium first.
bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas);

// The page's content streams joined and cut, every q closed again, and a
// black box over every area appended, as the page's one content stream.
// False (the page unchanged) where cut_content gives none.
// With `content` and its `items` (parsed before, as by ParsedContents), the
// page's content is not read and parsed again.
bool cut_page_text(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas,
                   const GlyphInk* ink = nullptr, FontMetricsCache* fonts = nullptr,
                   const std::string* content = nullptr, std::vector<ContentItem>* items = nullptr);

}  // namespace folvane::redact
