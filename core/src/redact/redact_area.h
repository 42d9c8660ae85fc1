// The geometry of redaction: the marked areas in page points, and the tests
// that decide whether a character, an object box or a path segment meets
// them.
#pragma once

#include <optional>
#include <vector>

#include "engine/page_geometry.h"
#include "folvane/bridge/records.h"
#include "pdfium/pdfium_api.h"

namespace folvane::redact {

// left <= right, bottom <= top, in page points with y upwards. `hit`: the
// area is a mark made from a search hit, which takes text by the centres of
// its characters (hit_rule.h); drawings and images it meets as any area.
struct RedactArea {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool hit = false;
};

// A box in page points: left, bottom, right, top (`hit` unused).
using Box = RedactArea;

// The marks (fractions of the page as shown, origin top-left) as areas in
// page space, through the page's frame so a rotated page is marked where the
// user saw it. The order is kept; `hits[i]` marks the i-th as a hit's.
std::vector<RedactArea> redact_areas(const engine::PageFrame& frame, const std::vector<bridge::PdfNormRect>& marks,
                                     const std::vector<bool>& hits = {});

// A character is covered when its box and an area share a part of positive
// size (more than touching edges); an empty box when it lies inside an area
// grown by 0.5 pt. A hit's area covers it only by hit_takes.
bool char_covered(const Box& box, const std::vector<RedactArea>& areas);

// Overlap with a positive area of intersection.
bool overlaps(const Box& box, const RedactArea& area);
bool overlaps_any(const Box& box, const std::vector<RedactArea>& areas);

// Whether the box lies within `reach` of an area on both axes. A box that
// cannot be measured (not a number) counts as near.
bool near_any(const Box& box, const std::vector<RedactArea>& areas, float reach);

// The box lies inside the area grown by 0.5 pt.
bool contained_in_any(const Box& box, const std::vector<RedactArea>& areas);

// Whether the closed segment from (x0, y0) to (x1, y1) meets the closed area.
bool segment_meets(double x0, double y0, double x1, double y1, const RedactArea& area);

// The area grown by `by` on every side.
RedactArea grown(const RedactArea& area, float by);

// The smallest box around the box's corners carried through the matrix.
Box transformed_box(const Box& box, const pdfium::FS_MATRIX& m);

// The box of a page object: around its rotated quadrilateral for text and
// images, its bounds for other objects; none when PDFium cannot read it.
std::optional<Box> object_bounds(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object);

// A character's box as its glyph is drawn (its ink, not the font's whole
// height, so that solid-set lines do not overlap); for a glyph without ink
// of any size its loose box, else the box its origin and advance give
// (search::placed_char_box); none when PDFium cannot place it.
std::optional<Box> char_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index);

// char_box of every character of the text page, by index.
std::vector<std::optional<Box>> char_boxes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page);

}  // namespace folvane::redact
