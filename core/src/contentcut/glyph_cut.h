// Cutting glyphs out of a page's content stream in place: the stream is
// read with qpdf's content parser and the state that places glyphs is
// followed (q/Q, cm, BT, Tc, Tw, Tz, TL, Tf and gs /Font, Ts, Td, TD, Tm,
// T*, Tj, TJ, ' and "). Each glyph a show operator draws is offered to the
// caller's choice (glyph_choice.h); the chosen ones are taken out of the
// operator and the glyphs around them stay text, drawn where they were (the
// gap becomes a TJ offset). Everything but the changed operators is copied
// byte for byte.
//
// Against the request's drawing areas, a fill of axis-parallel rectangles
// or a stroke of lines along the axes that meets one keeps its pieces
// outside them, an image drawn over one is drawn as a copy whose pixels
// under them are black, and a form drawn there is cut as the page is. A
// marked-content sequence that lost glyphs loses the text that stands in
// for them (/ActualText, /Alt, /E).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/content_items.h"
#include "contentcut/cut_geometry.h"
#include "contentcut/font_metrics.h"
#include "contentcut/glyph_choice.h"

namespace folvane::contentcut {

// The metrics of the fonts cuts in one file have read, by font object: the
// cut of the next page there reads a font it shares once only.
using FontMetricsCache = std::map<QPDFObjGen, std::optional<FontMetrics>>;

// The metrics a cut places the glyphs of the indirect font dictionary
// `font` by (read_placing_metrics), read once into `fonts`; null when its
// glyphs cannot be placed.
const FontMetrics* placing_metrics(QPDFObjectHandle font, FontMetricsCache& fonts);

struct CutRequest {
  GlyphChoice choice;
  // Drawings and images under these are cut, forms over them are cut as
  // the page is.
  std::vector<Rect> drawing_areas;
  // Only glyphs are cut: drawings, images and forms are left as they are,
  // and each show operator that loses glyphs is described (CutOperator).
  bool glyphs_only = false;
  FontMetricsCache* fonts = nullptr;  // fonts shared with other cuts in the file
  // A reading that takes nothing: every form drawn is walked for its
  // glyphs wherever it stands (not only where it meets a drawing area),
  // once where it draws itself, and one nested deeper than a cut goes is
  // passed over, not failed on.
  bool reads_forms = false;
};

// The text state of a show operator that lost glyphs.
struct ShownStyle {
  std::string font;  // its resource name, "/F1"
  double size = 0;
  // The operators that set the fill colour as the content writes them
  // ("/Cs1 cs 0 0 0 1 scn", "0 0 0 1 k"); empty for the initial black.
  std::string fill;
  int render_mode = 0;
  std::size_t glyphs = 0;  // how many it lost
};

// Where a show operator stood, for operators written in its place
// (inserted_at).
struct OperatorPlace {
  std::size_t offset = 0;  // in the cut content, where its replacement starts
  bool in_text = false;    // inside BT ... ET
  Matrix ctm, line, text;  // the state before it
  double unit = 0;         // font size × horizontal scale
  // The operators that placed its line since its text object began (Tm,
  // Td, TD, TL and T* as the content wrote them), and the leading then:
  // played again, they place the line exactly where the content did.
  std::string moves;
  double leading_at_start = 0;
};

struct CutOperator {
  ShowOperator op;
  ShownStyle style;
  OperatorPlace place;
};

struct CutContent {
  std::string content;           // the stream without the chosen glyphs, every q closed and BT ended
  std::size_t removed = 0;       // glyphs taken out
  std::size_t cut_drawings = 0;  // rectangles, lines and images cut around the drawing areas
  std::size_t dropped_draws = 0;  // draws of a form within itself, which draw nothing
  // The resources the stream uses: the given ones, or a copy in which forms
  // that lost glyphs are replaced by cut copies.
  QPDFObjectHandle resources;
  // The origins of the glyphs taken out, and whether glyphs of a font whose
  // widths are unknown were left as they are (GlyphChoice::leaves_unplaced).
  std::vector<std::pair<double, double>> removed_at;
  bool unplaced = false;
  std::vector<CutOperator> operators;  // glyphs_only: those that lost glyphs, in content order
};

// The content cut as asked, with fonts from `resources`. None when a show
// operator's glyphs cannot be placed (a font whose widths are unknown, a
// zero font size where a glyph goes), an image under a drawing area cannot
// be blackened, or the content cannot be parsed: the caller then keeps the
// stream. With `items` (parsed before, as by ParsedContents) the content is
// not parsed again.
std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const CutRequest& request, std::vector<ContentItem>* items = nullptr);

// The cut content with `operators` (written for the page's default user
// space, balanced in q/Q and outside any text object) drawn at the place of
// the cut operator `at`, before what is left of it: a text object there is
// ended and begun again where it was. None where that cannot be done
// exactly (a clipping text mode, a current matrix that flattens the plane).
std::optional<std::string> inserted_at(const CutContent& cut, const CutOperator& at, const std::string& operators);

// Whether every image the page draws over a drawing area of the request can
// be blackened in its content stream: an image XObject of 8-bit gray, RGB
// or CMYK samples that qpdf decodes, with a soft mask of 8-bit gray samples
// if any. An inline image or one of other samples cannot.
bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const CutRequest& request);

}  // namespace folvane::contentcut
