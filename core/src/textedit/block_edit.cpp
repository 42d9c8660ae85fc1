#include "textedit/block_edit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"
#include "text/block_placement.h"
#include "text/line_grouping.h"
#include "text/page_text_reader.h"
#include "text/sort_key.h"
#include "textedit/fake_bold.h"
#include "textedit/glyph_coverage.h"
#include "textedit/line_objects.h"
#include "textedit/line_rewrap.h"
#include "util/unicode_whitespace.h"

namespace folvane::textedit {
namespace {

using engine::EngineError;
using engine::Result;
using text::PointF;

PointF add(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF scale(PointF a, float s) { return {a.x * s, a.y * s}; }

// The block measured on the displayed page.
struct BlockShape {
  std::vector<PointF> origins;  // displayed
  std::vector<float> widths;
  float line_height = 0;
  PointF p;                     // displayed perpendicular of the writing direction
  std::uint32_t dominant = 0;   // object index of the dominant run
};

Result<BlockShape> measure_block(const text::PageText& page, const std::vector<std::uint32_t>& indices) {
  std::vector<text::PageTextRun> kept;
  for (text::PageTextRun& r : text::text_runs_from_objects(page.objects, page.frame)) {
    if (std::binary_search(indices.begin(), indices.end(), r.objectIndex)) kept.push_back(std::move(r));
  }
  if (kept.size() != indices.size()) return EngineError::pdf("tekstobjecten niet (meer) gevonden");
  const text::PageTextRun d =
      *text::dominant_run(kept.begin(), kept.end(), [](const text::PageTextRun& r) -> const text::PageTextRun& { return r; });
  std::vector<text::PageTextLine> lines = text::group_lines(std::move(kept), false);
  if (lines.empty()) lines.push_back(text::PageTextLine{d});

  BlockShape shape;
  shape.dominant = d.objectIndex;
  const PointF u = d.dir;
  shape.p = PointF{-u.y, u.x};
  const float right = text::block_end(lines);
  for (const text::PageTextLine& line : lines) {
    float start = line.front().start;
    for (const text::PageTextRun& r : line) start = std::min(start, r.start);
    const float baseline = text::dominant_run(line).baseline;
    shape.origins.push_back(add(scale(u, start), scale(shape.p, baseline)));
    shape.widths.push_back(right - start);
  }
  if (lines.size() >= 2) {
    std::vector<float> gaps = text::baseline_gaps(lines);
    std::sort(gaps.begin(), gaps.end(), [](float a, float b) { return text::sort_key(a) < text::sort_key(b); });
    shape.line_height = gaps[gaps.size() / 2];
  } else {
    text::Matrix m;
    for (const text::TextObjectFacts& o : page.objects) {
      if (o.object_index == d.objectIndex && o.matrix) m = page.frame.to_display(*o.matrix);
    }
    const PointF step = text::next_line_offset(page.objects, page.frame, d.objectIndex, m, d.size);
    shape.line_height = std::sqrt(step.x * step.x + step.y * step.y);
  }
  return shape;
}

// Origin of output line i: the layout's own, else further lines below the
// last one. Displayed points.
PointF line_origin(const std::vector<PointF>& origins, PointF p, float line_height, std::size_t i) {
  if (i < origins.size()) return origins[i];
  const float j = static_cast<float>(i - origins.size() + 1);
  return add(origins.back(), scale(p, -line_height * j));
}

bool blank(const std::string& s) { return util::trim_whitespace(s).empty(); }

}  // namespace

Result<BlockEdited> edit_text_block_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, const BlockEdit& edit) {
  if (edit.objects.empty()) return EngineError::pdf("geen tekst om te wijzigen");
  std::vector<std::uint32_t> indices = edit.objects;
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());

  auto page_text = text::read_page_text(api, doc, edit.page);
  if (!page_text) return page_text.error();
  auto shape = measure_block(page_text.value(), indices);
  if (!shape) return shape.error();
  const text::DisplayFrame& frame = page_text->frame;

  ObjectStyle style;
  bool covered = false;
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), edit.page);
    if (!page) return page.error();
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(shape->dominant));
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) return EngineError::pdf("geen tekst");
    auto read = object_style(api, object);
    if (!read) return read.error();
    style = std::move(read.value());
    covered = style.font && font_covers_text(api, doc, style.font, edit.text);
  }
  const std::string stripped = strip_subset_prefix(style.base_name).first;
  if (!covered && !edit.replacement) return EngineError::missing_glyphs(stripped);

  // The layout in use, displayed.
  std::vector<PointF> origins = shape->origins;
  float line_height = shape->line_height;
  if (edit.layout && !edit.layout->origins.empty()) {
    origins.clear();
    for (const PointF& o : edit.layout->origins) origins.push_back(frame.to_display(o));
    line_height = edit.layout->line_height;
  }
  const text::Matrix& m = style.matrix;
  const float k = std::sqrt(m.a * m.a + m.b * m.b);

  // Lines depend on the font's widths when re-wrapped: measured once per
  // font, in the rehearsal's copy.
  std::map<bool, std::vector<std::string>> lines_for;
  const auto make_change = [&](bool replaced) {
    rewrite::PageChange change;
    change.removed = indices;
    for (std::uint32_t extra : fake_bold_copies(page_text->objects, indices)) change.removed.push_back(extra);
    change.build = [&, replaced](const pdfium::Pdfium& a, rewrite::RewriteTarget& target)
        -> Result<std::vector<rewrite::NewObject>> {
      auto font =
          resolve_font(a, target, LineFont{shape->dominant, replaced ? &*edit.replacement : nullptr, edit.text});
      if (!font) return font.error();
      auto& lines = lines_for[replaced];
      if (lines.empty()) {
        if (edit.rewrap) {
          std::map<std::string, float> cache;
          lines = rewrap_lines(edit.text, shape->widths, [&](const std::string& s) {
            auto known = cache.find(s);
            if (known != cache.end()) return known->second;
            float width = 0;
            if (auto o = new_line_object(a, target.document(), font.value(), style.size, s)) {
              if (pdfium::FS_QUADPOINTSF q; a.FPDFPageObj_GetRotatedBounds(o->get(), &q)) {
                width = (std::max({q.x1, q.x2, q.x3, q.x4}) - std::min({q.x1, q.x2, q.x3, q.x4})) * k;
              }
            }
            cache.emplace(s, width);
            return width;
          });
        } else {
          lines = split_trimmed_lines(edit.text);
        }
      }
      std::vector<rewrite::NewObject> objects;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (blank(lines[i])) continue;
        auto object = new_line_object(a, target.document(), font.value(), style.size, lines[i]);
        if (!object) return object.error();
        const PointF at = frame.to_user(line_origin(origins, shape->p, line_height, i));
        if (!engine::writable_number(at.x) || !engine::writable_number(at.y)) {
          return EngineError::pdf(engine::kInvalidPosition);
        }
        a.FPDFPageObj_Transform(object->get(), m.a, m.b, m.c, m.d, at.x, at.y);
        if (!a.FPDFPageObj_SetFillColor(object->get(), style.fill[0], style.fill[1], style.fill[2], style.fill[3])) {
          return engine::engine_error_from_pdfium("tekstkleur kan niet worden gezet");
        }
        objects.push_back(rewrite::NewObject{std::move(object.value()), lines[i]});
      }
      return objects;
    };
    return change;
  };

  auto done = rewrite_in_font(api, doc, edit.page, covered, edit.replacement, stripped, make_change);
  if (!done) return done.error();
  BlockEdited out;
  out.objects = done->rewritten.added;
  for (const std::string& line : lines_for[done->replaced]) {
    if (!blank(line)) out.texts.push_back(line);
  }
  out.font_replaced = done->replaced;
  for (const PointF& o : shape->origins) out.previous.origins.push_back(frame.to_user(o));
  out.previous.line_height = shape->line_height;
  return out;
}

}  // namespace folvane::textedit
