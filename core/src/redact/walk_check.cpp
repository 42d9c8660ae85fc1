/*
 * Runs the cutting walk over a content stream with nothing cut, to learn which text the areas
 * would still take. left_by_walk borrows the request that area_request builds, replaces its choice
 * callbacks with ones that record findings in one shared result, and returns that result once
 * cut_content has walked the content.
 */
#include "redact/walk_check.h"

#include "redact/area_cut.h"

namespace folvane::redact {
namespace {

using contentcut::Bounds;
using contentcut::ShowOperator;
using contentcut::ShownGlyph;

// Touching edges count as meeting: a reach that ends at 10 meets an area that starts at 10.
bool meets(const Bounds& r, const RedactArea& a) {
  return !(r.right < a.left || r.left > a.right || r.top < a.bottom || r.bottom > a.top);
}

}  // namespace

TextLeft left_by_walk(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                      const std::vector<RedactArea>& areas, const GlyphInk& ink, bool unlisted_only,
                      contentcut::FontMetricsCache* fonts, std::vector<contentcut::ContentItem>* items) {
  TextLeft left = TextLeft::none;
  const auto found = [&](bool hit) {
    // under_hit outranks under_drawn and sticks, whatever order the findings come in.
    if (left != TextLeft::under_hit) left = hit ? TextLeft::under_hit : TextLeft::under_drawn;
  };
  contentcut::CutRequest request = area_request(areas, &ink, fonts);
  // Copied before the member is replaced; a call through the request would land in the new
  // callback again and never end.
  const auto takes = request.choice.takes;
  // Nothing is cut: each glyph the cut would take is told of and stays.
  request.choice.takes = [&](const ShowOperator& op, const ShownGlyph& glyph) {
    if (!takes(op, glyph)) return false;
    if (unlisted_only && ink.at(glyph.x, glyph.y) != GlyphInk::Verdict::unknown) return false;
    bool hit = false;
    for (const RedactArea& a : areas) hit = hit || (a.hit && area_takes_glyph(glyph.box, a));
    found(hit);
    return false;
  };
  request.choice.unplaced = [&](const ShowOperator&, const Bounds& reach) {
    if (ink.listed_within(reach.left, reach.bottom, reach.right, reach.top)) return;
    for (const RedactArea& a : areas) {
      if (meets(reach, a)) found(a.hit);
    }
  };
  request.drawing_areas.clear();
  const auto walked = contentcut::cut_content(pdf, content, resources, request, items);
  return walked ? left : TextLeft::unplaced;
}

}  // namespace folvane::redact
