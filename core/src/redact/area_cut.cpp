/*
 * Turns redaction areas and the page's glyph ink into the callbacks and rectangles of a contentcut
 * request, runs the cut and writes the result back to the page under black boxes. Both cut_content
 * and images_cut_in_stream get their request from area_request. cut_page_text changes the page as
 * its last step, after the cut and, where asked for, the content walk have succeeded. The
 * request's callbacks refer to the caller's areas and ink, which must therefore outlive it.
 */
#include "redact/area_cut.h"

#include <algorithm>

#include "contentcut/content_writing.h"
#include "redact/walk_check.h"

namespace folvane::redact {
namespace {

using contentcut::Bounds;
using contentcut::CutRequest;
using contentcut::ShowOperator;
using contentcut::ShownGlyph;

// Whether an area takes the glyph. The glyph's bounding rectangle is looked
// at first: an area it misses cannot meet the glyph or hold its centre.
bool taken_by_area(const GlyphBox& g, const std::vector<RedactArea>& areas) {
  // The four corners of the glyph's parallelogram, since turned or slanted text has no upright box
  // of its own. With x 10, wx 0 and hx -8 the xs are 10, 10, 2, 2, so left is 2 and right is 10.
  const double xs[4] = {g.x, g.x + g.wx, g.x + g.wx + g.hx, g.x + g.hx};
  const double ys[4] = {g.y, g.y + g.wy, g.y + g.wy + g.hy, g.y + g.hy};
  const double left = std::min({xs[0], xs[1], xs[2], xs[3]}), right = std::max({xs[0], xs[1], xs[2], xs[3]});
  const double bottom = std::min({ys[0], ys[1], ys[2], ys[3]}), top = std::max({ys[0], ys[1], ys[2], ys[3]});
  return std::any_of(areas.begin(), areas.end(), [&](const RedactArea& a) {
    if (right < a.left || left > a.right || top < a.bottom || bottom > a.top) return false;
    return area_takes_glyph(g, a);
  });
}

}  // namespace

CutRequest area_request(const std::vector<RedactArea>& areas, const GlyphInk* ink, FontMetricsCache* fonts) {
  CutRequest request;
  request.choice.may_take = [&areas, ink](const ShowOperator&, const Bounds& r) {
    for (const RedactArea& a : areas) {
      // Touching edges count as meeting: a rectangle ending at 100 meets an area starting at 100.
      if (!(r.right < a.left || r.left > a.right || r.top < a.bottom || r.bottom > a.top)) return true;
    }
    return ink && ink->covered_within(r.left, r.bottom, r.right, r.top);
  };
  request.choice.takes = [&areas, ink](const ShowOperator&, const ShownGlyph& glyph) {
    bool met = taken_by_area(glyph.box, areas);
    if (ink) {
      const GlyphInk::Verdict inked = ink->at(glyph.x, glyph.y);
      // A known verdict overrides the box both ways: a glyph whose box meets an area stays when
      // its ink is not covered, and one outside goes when it is.
      if (inked != GlyphInk::Verdict::unknown) met = inked == GlyphInk::Verdict::covered;
    }
    return met;
  };
  // cut_content relies on this link when it uses ink without a null test for unplaced glyphs.
  request.choice.leaves_unplaced = ink != nullptr;
  request.drawing_areas = cut_rects(areas);
  request.fonts = fonts;
  return request;
}

std::vector<contentcut::Rect> cut_rects(const std::vector<RedactArea>& areas) {
  std::vector<contentcut::Rect> rects;
  for (const RedactArea& a : areas) rects.push_back({a.left, a.bottom, a.right, a.top});
  return rects;
}

std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const std::vector<RedactArea>& areas, const GlyphInk* ink,
                                      FontMetricsCache* fonts, std::vector<ContentItem>* items) {
  auto cut = contentcut::cut_content(pdf, content, resources, area_request(areas, ink, fonts), items);
  if (!cut) return std::nullopt;
  // Glyphs left unplaced are safe only when no covered character of the
  // page is left.
  if (cut->unplaced && !ink->taken_out(cut->removed_at)) return std::nullopt;
  return cut;
}

bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas) {
  return contentcut::images_cut_in_stream(pdf, page, area_request(areas, nullptr, nullptr));
}

bool cut_page_text(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas, const GlyphInk* ink,
                   FontMetricsCache* fonts, const std::string* content, std::vector<ContentItem>* items,
                   TextLeft* left) {
  const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  std::optional<std::string> read;
  // Items describe the content they were parsed from, so when either is missing the page is read
  // anew and the items are set aside. `read` stays in scope because content points into it.
  if (!content || !items) {
    read = contentcut::page_content(page);
    content = read ? &*read : nullptr;
    items = nullptr;
  }
  if (!content) return false;
  std::optional<CutContent> cut = cut_content(pdf, *content, resources, areas, ink, fonts, items);
  if (left && ink) {
    // PDFium's text page does not list every glyph (none in vertical
    // writing): the walk checks what it cannot.
    *left = cut ? left_by_walk(pdf, cut->content, cut->resources.isDictionary() ? cut->resources : resources, areas,
                               *ink, false, fonts)
                : left_by_walk(pdf, *content, resources, areas, *ink, true, fonts, items);
    if (*left != TextLeft::none) return false;
  }
  if (!cut) return false;
  using contentcut::number_text;
  // The q and Q around the content undo its graphics state before the boxes are drawn. An area
  // from (10, 20) to (110, 50) becomes a rectangle at 10, 20 with width 100 and height 30.
  std::string out = "q\n" + cut->content + "\nQ\nq 0 g\n";
  for (const RedactArea& a : areas) {
    out += number_text(a.left) + " " + number_text(a.bottom) + " " + number_text(a.right - a.left) + " " +
           number_text(a.top - a.bottom) + " re f\n";
  }
  out += "Q\n";
  page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, out));
  if (cut->resources.isDictionary()) page.getObjectHandle().replaceKey("/Resources", cut->resources);
  return true;
}

}  // namespace folvane::redact
