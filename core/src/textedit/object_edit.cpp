/*
 * Replaces the text of one text object, or removes a set of objects, trying two routes in order.
 * The first cuts the glyphs out of the content stream through write_in_stream; when that yields no
 * result, as opposed to an error, the page is rewritten through PDFium instead.
 * edit_object_text_job gathers style, font coverage and line step before either route, so both
 * place line k at the same origin. The routes number their objects differently, and each fills
 * ObjectEdited in its own way.
 */
#include "textedit/object_edit.h"

#include <algorithm>

#include "engine/page_geometry.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "rewrite/page_rewrite.h"
#include "text/block_placement.h"
#include "text/page_text_reader.h"
#include "textedit/fake_bold.h"
#include "textedit/glyph_coverage.h"
#include "textedit/line_encoding.h"
#include "textedit/line_objects.h"
#include "textedit/placed_lines.h"
#include "textedit/stream_edit.h"
#include "util/unicode_whitespace.h"

namespace folvane::textedit {
namespace {

using engine::EngineError;
using engine::Result;

// The text split at every "\n"; a carriage return stays with its line.
std::vector<std::string> raw_lines(const std::string& text) {
  // There is one more line than there are line breaks, so the result is never empty and lines[0]
  // can be used without a check.
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    lines.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return lines;
}

// The edit written into the page's content stream (stream_edit.h): the
// object's glyphs (and those of its fake-bold copies) are cut out where
// they stand and line k is written anew at k steps from the object's
// origin. None when the page cannot be cut so; the page is then rewritten
// through PDFium.
Result<std::optional<ObjectEdited>> edit_in_stream(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                   std::uint32_t page, std::uint32_t index, const std::string& text,
                                                   const std::optional<FontChoice>& replacement,
                                                   const std::vector<std::string>& lines,
                                                   const text::PageText& page_text, const ObjectStyle& style,
                                                   bool covered, text::PointF step) {
  const text::Matrix& m = style.matrix;
  StreamEdit change{page, {index}, {}, style.size, {}};
  // Fake-bold copies draw the same text again; left in place they would show the old words behind
  // the new ones.
  for (std::uint32_t extra : fake_bold_copies(page_text.objects, {index})) change.removed.push_back(extra);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const float e = m.e + static_cast<float>(k) * step.x, f = m.f + static_cast<float>(k) * step.y;
    // Checked before anything is written, so a position that cannot be written refuses the edit
    // with the document untouched.
    if (!engine::writable_number(e) || !engine::writable_number(f)) return EngineError::pdf(engine::kInvalidPosition);
    change.placements.push_back(text::Matrix{m.a, m.b, m.c, m.d, e, f});
  }
  // A carriage return draws nothing: it is not written.
  std::vector<std::string> shown = lines;
  for (std::string& line : shown) std::erase(line, '\r');
  // Coverage was already worked out by the caller for this font and text, so the rule just returns
  // that answer. The last argument supplies the lines without their carriage returns.
  auto encoded = encode_in_font(api, doc, page, index, text, FontRule{[covered](const std::string&) { return covered; }, {}},
                                replacement,
                                strip_subset_prefix(style.base_name).first,
                                [&](pdfium::FPDF_DOCUMENT, pdfium::FPDF_FONT) { return shown; });
  if (!encoded) return encoded.error();
  auto cut = write_in_stream(api, doc, change, encoded.value());
  if (!cut) return cut.error();
  // An empty result is not a failure: it tells the caller to take the PDFium route.
  if (!cut.value()) return std::optional<ObjectEdited>{};

  // The objects of the lines that show text, in line order; a blank first
  // line has none, so the first of them holds the first line that shows
  // text. With none at all the object's index is the page's object count.
  ObjectEdited out;
  out.font_replaced = encoded->any_replaced();
  const std::vector<std::uint32_t>& added = cut.value()->added;
  if (added.empty()) {
    auto loaded = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), page);
    if (!loaded) return loaded.error();
    // A negative count from PDFium becomes 0 before the cast to unsigned, where it would turn into
    // a huge index.
    out.object = static_cast<std::uint32_t>(std::max(api.FPDFPage_CountObjects(loaded.value().get()), 0));
  } else {
    out.object = added.front();
    // The first new object is reported in out.object, so the list starts at the second.
    out.added.assign(added.begin() + 1, added.end());
  }
  return std::optional<ObjectEdited>{std::move(out)};
}

}  // namespace

Result<ObjectEdited> edit_object_text_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                          std::uint32_t index, const std::string& text,
                                          const std::optional<FontChoice>& replacement) {
  if (auto refused = engine::structure_refusal(api, doc, kTextEditRefused)) return *refused;
  const std::vector<std::string> lines = raw_lines(text);
  auto page_text = text::read_page_text(api, doc, page);
  if (!page_text) return page_text.error();

  ObjectStyle style;
  bool covered = false;
  {
    // The page is held just for this block; the matrix, size, colour and name needed later are
    // copied into style.
    auto loaded = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), page);
    if (!loaded) return loaded.error();
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(loaded.value().get(), static_cast<int>(index));
    if (!object) return engine::engine_error_from_pdfium("object " + std::to_string(index) + " bestaat niet");
    // Checked before object_style, whose font and size reads apply to text objects.
    if (api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) {
      return EngineError::pdf("object " + std::to_string(index) + " is geen tekst");
    }
    auto read = object_style(api, object);
    if (!read) return read.error();
    style = std::move(read.value());
    covered = style.font && font_covers_text(api, doc, style.font, text);
  }
  const std::string stripped = strip_subset_prefix(style.base_name).first;
  // Fails before any change when neither the object's own font nor a replacement can draw the
  // text. The error names the font without its subset prefix.
  if (!covered && !replacement) return EngineError::missing_glyphs(stripped);

  // The step between lines, measured on the displayed page and carried back.
  const text::DisplayFrame& frame = page_text->frame;
  // The offset is looked for in display space, where the neighbouring lines are compared, and
  // turned back into user space because the origins in the matrix are in user space.
  const text::Matrix shown = frame.to_display(style.matrix);
  const text::PointF shown_step =
      text::next_line_offset(page_text->objects, frame, index, shown, style.size * shown.d);
  const text::PointF step = frame.to_user(shown_step);
  const text::Matrix& m = style.matrix;

  auto streamed = edit_in_stream(api, doc, page, index, text, replacement, lines, page_text.value(), style, covered,
                                 step);
  if (!streamed) return streamed.error();
  // The stream route succeeded, so the rewrite below must not run as well.
  if (streamed.value()) return std::move(*streamed.value());

  const auto make_change = [&](bool replaced) {
    rewrite::PageChange change;
    if (replaced) {
      change.removed = {index};
    } else {
      change.retexted = {{index, lines[0]}};
    }
    // The flag is captured by value because build is called after make_change has returned; what
    // is captured by reference lives in the enclosing job.
    change.build = [&, replaced](const pdfium::Pdfium& a, rewrite::RewriteTarget& target)
        -> Result<std::vector<rewrite::NewObject>> {
      // The font is resolved against the rewrite's target, the document in which the new objects
      // are created.
      auto font = resolve_font(a, target, LineFont{index, replaced ? &*replacement : nullptr, text});
      if (!font) return font.error();
      return placed_lines(a, target.document(), font.value(), style, lines, replaced ? 0 : 1, replaced,
                          [&](std::size_t k) {
                            return text::PointF{m.e + static_cast<float>(k) * step.x,
                                                m.f + static_cast<float>(k) * step.y};
                          });
    };
    return change;
  };

  auto done = rewrite_in_font(api, doc, page, covered, replacement, stripped, make_change);
  if (!done) return done.error();
  ObjectEdited out;
  out.font_replaced = done->replaced;
  std::vector<std::uint32_t> added = done->rewritten.added;
  if (done->replaced) {
    out.object = added.empty() ? 0 : added.front();
    out.added.assign(added.begin() + (added.empty() ? 0 : 1), added.end());
  } else {
    // The edited object keeps its index here, so every added object is a further line.
    out.object = index;
    out.added = std::move(added);
  }
  return out;
}

Result<bridge::Unit> remove_text_objects_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                             std::vector<std::uint32_t> objects) {
  if (auto refused = engine::structure_refusal(api, doc, kTextEditRefused)) return *refused;
  // Sorting and dropping repeats puts the largest index last, so the single comparison with the
  // object count below covers the whole list.
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  auto page_text = text::read_page_text(api, doc, page);
  if (!page_text) return page_text.error();
  // Stands after the page read, so an empty list still reports a page whose text cannot be read.
  if (objects.empty()) return bridge::Unit{};
  {
    auto loaded = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), page);
    if (!loaded) return loaded.error();
    const int count = api.FPDFPage_CountObjects(loaded.value().get());
    if (objects.back() >= static_cast<std::uint32_t>(std::max(count, 0))) {
      return engine::engine_error_from_pdfium("object " + std::to_string(objects.back()) + " bestaat niet");
    }
  }
  rewrite::PageChange change;
  change.removed = objects;
  // The copies are looked up from the requested objects and added to the list that both routes
  // use.
  for (std::uint32_t extra : fake_bold_copies(page_text->objects, objects)) change.removed.push_back(extra);
  // Text is cut out of the content stream where it stands; what cannot be
  // cut so goes through PDFium's rewrite.
  auto cut = write_in_stream(api, doc, StreamEdit{page, change.removed, {}, 0, {}}, FontEncoded{});
  if (!cut) return cut.error();
  // A result means the stream cut is done; without one the same change goes through the PDFium
  // rewrite.
  if (cut.value()) return bridge::Unit{};
  auto done = rewrite::rewrite_page(api, doc, page, change);
  if (!done) return done.error();
  // A rewrite can finish without an error and still not be accepted, so any verdict but done is
  // reported as a failure.
  if (done->verdict != rewrite::Verdict::done) return EngineError::pdf(rewrite::kContentWouldBeLost);
  return bridge::Unit{};
}

}  // namespace folvane::textedit
