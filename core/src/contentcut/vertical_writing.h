// Vertical writing (a composite font whose CMap has WMode 1: the
// predefined "-V" CMaps, Identity-V, an embedded CMap with /WMode 1). Each
// glyph moves the text position along the text space's y axis by its
// vertical advance, from the descendant font's /W2 (else /DW2, by default
// [880 -1000]), and is drawn with its horizontal-writing origin at the text
// position less its position vector (v_x, v_y): v_y from /W2 or /DW2, v_x
// from /W2 or half the glyph's horizontal width.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>

#include <qpdf/QPDFObjectHandle.hh>

namespace folvane::contentcut {

struct FontMetrics;

struct VerticalMetrics {
  // In width units (thousandths of text space for a size-1 font).
  struct Metric {
    double advance = -1000;  // w1y: negative moves down the page
    std::optional<double> vx;  // none: half the glyph's horizontal width
    double vy = 880;
  };
  std::unordered_map<unsigned, Metric> by_cid;  // from /W2
  Metric fallback;                              // from /DW2
};

// A vertical glyph's step and position vector, in text space units of a
// size-1 font.
struct VerticalStep {
  double advance = -1;  // along y
  double vx = 0.5, vy = 0.88;
};

// The vertical metrics of a CIDFont dictionary; none when /W2 or /DW2 is
// there but cannot be read.
std::optional<VerticalMetrics> read_vertical_metrics(QPDFObjectHandle cid_font);

// Whether every glyph has the default vertical metrics (/DW2), so that a
// font whose CMap gives no CIDs can still place its glyphs.
bool all_default(const VerticalMetrics& v);

// The step and position vector of a code of `length` bytes in a font with
// FontMetrics::vertical.
VerticalStep vertical_step(const FontMetrics& f, unsigned code, std::size_t length);

}  // namespace folvane::contentcut
