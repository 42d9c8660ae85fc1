/*
 * Replaces the text of a page's block by one of three routes, tried in order. edit_text_block_job
 * first looks for a kept page content that the edit merely brings back; failing that, it measures
 * the block, checks which characters its font lacks, and tries edit_in_stream, which leaves
 * unchanged lines alone. When that yields nothing, the whole block is removed and set anew through
 * rewrite_in_font. Geometry is held in displayed points and goes through frame.to_user before it
 * is written. A stream edit that changes the page adds an entry to the document's kept contents,
 * and going back consumes it.
 */
#include "textedit/block_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/page_geometry.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "text/block_placement.h"
#include "text/line_grouping.h"
#include "text/page_text_reader.h"
#include "text/sort_key.h"
#include "text/text_blocks.h"
#include "text/text_items.h"
#include "textedit/fake_bold.h"
#include "textedit/glyph_coverage.h"
#include "textedit/line_objects.h"
#include "textedit/line_encoding.h"
#include "textedit/line_rewrap.h"
#include "textedit/placed_lines.h"
#include "textedit/stream_edit.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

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
  // From the line's start to the right end of the whole block, so re-wrapping can fill a short
  // line up to the block's edge.
  std::vector<float> widths;
  float line_height = 0;
  PointF p;                     // displayed perpendicular of the writing direction
  std::uint32_t dominant = 0;   // object index of the dominant run
  std::vector<std::vector<std::uint32_t>> line_objects;  // per line
  std::vector<std::string> line_texts;                   // per line
};

// Per text object of `indices`, the displayed origin of its first character
// that is not white space.
Result<std::map<std::uint32_t, PointF>> first_visible_origins(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                              std::uint32_t page_index, const text::DisplayFrame& frame,
                                                              const std::vector<std::uint32_t>& indices) {
  auto page = engine::doc_page(api, doc, page_index);
  if (!page) return page.error();
  // Keyed by object handle, because the text page names a character's object by handle and not by
  // index. An index with no object is left out.
  std::map<pdfium::FPDF_PAGEOBJECT, std::uint32_t> wanted;
  for (std::uint32_t i : indices) {
    if (pdfium::FPDF_PAGEOBJECT o = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(i))) wanted[o] = i;
  }
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  std::map<std::uint32_t, PointF> out;
  const int count = api.FPDFText_CountChars(text_page.get());
  // The first visible character with an origin wins for its object, and the scan stops once every
  // wanted object has one. An object holding only white space gets no entry; measure_block then
  // uses the line's other runs, or the runs' own start.
  for (int c = 0; c < count && out.size() < wanted.size(); ++c) {
    const auto found = wanted.find(api.FPDFText_GetTextObject(text_page.get(), c));
    if (found == wanted.end() || out.count(found->second) ||
        util::is_whitespace(static_cast<char32_t>(api.FPDFText_GetUnicode(text_page.get(), c)))) {
      continue;
    }
    double x = 0, y = 0;
    if (api.FPDFText_GetCharOrigin(text_page.get(), c, &x, &y)) {
      out[found->second] = frame.to_display(PointF{static_cast<float>(x), static_cast<float>(y)});
    }
  }
  return out;
}

// Groups the block's runs into lines and derives each line's origin, width, text and objects.
// indices must be ascending and free of repeats: the binary search needs the order, and the size
// check below would reject a list with a repeat.
Result<BlockShape> measure_block(const text::PageText& page, const std::vector<std::uint32_t>& indices,
                                 const std::map<std::uint32_t, PointF>& first_visible) {
  std::vector<text::PageTextRun> kept;
  for (text::PageTextRun& r : text::text_runs_from_objects(page.objects, page.frame)) {
    if (std::binary_search(indices.begin(), indices.end(), r.objectIndex)) kept.push_back(std::move(r));
  }
  if (kept.size() != indices.size()) return EngineError::pdf("tekstobjecten niet (meer) gevonden");
  // Copied, not referenced, because kept is moved into group_lines in the next statement while d
  // is still needed below.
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
    // The line starts where its first visible character stands: leading
    // white space (a code line's indent) is not written again.
    float start = line.front().start;
    for (const text::PageTextRun& r : line) start = std::min(start, r.start);
    float visible = std::numeric_limits<float>::max();
    for (const text::PageTextRun& r : line) {
      const auto found = first_visible.find(r.objectIndex);
      if (found != first_visible.end()) visible = std::min(visible, found->second.x * u.x + found->second.y * u.y);
    }
    // Taken even when it lies beyond the runs' start: with a start of 72 and the first visible
    // character at 96, the line begins at 96.
    if (visible != std::numeric_limits<float>::max()) start = visible;
    const float baseline = text::dominant_run(line).baseline;
    // u and p are perpendicular unit vectors, so the two coordinates rebuild the point: with u =
    // (1, 0) and p = (0, 1), start 72 and baseline 700 give (72, 700).
    shape.origins.push_back(add(scale(u, start), scale(shape.p, baseline)));
    shape.widths.push_back(right - start);
    shape.line_texts.push_back(text::line_text(line));
    shape.line_objects.emplace_back();
    for (const text::PageTextRun& r : line) shape.line_objects.back().push_back(r.objectIndex);
  }
  if (lines.size() >= 2) {
    std::vector<float> gaps = text::baseline_gaps(lines);
    std::sort(gaps.begin(), gaps.end(), [](float a, float b) { return text::sort_key(a) < text::sort_key(b); });
    // The median keeps one wide gap from stretching the spacing: sorted gaps 12, 12, 24 give 12.
    // With an even count the upper of the two middle gaps is taken.
    shape.line_height = gaps[gaps.size() / 2];
  } else {
    // One line has no gap to measure, so the step comes from next_line_offset, which gets the
    // dominant object's displayed matrix and size.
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
  // Counts lines past the last known origin: with 2 origins, i = 3 gives j = 2 and lands two line
  // heights from the last one, against p. origins must not be empty.
  const float j = static_cast<float>(i - origins.size() + 1);
  return add(origins.back(), scale(p, -line_height * j));
}

bool blank(const std::string& s) { return util::trim_whitespace(s).empty(); }

// The words of a line joined by single spaces.
std::string collapsed(std::string_view s) {
  std::string out;
  bool gap = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank only marks a pending space, which is dropped while nothing has been written and is
      // not flushed at the end: "  a \t b " becomes "a b".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// Whether line i of the new text stays as the block has it: the same words
// where the layout is the block's own. Such a line keeps its operators.
bool line_kept(const BlockEdit& edit, const BlockShape& shape, std::size_t i, const std::string& line) {
  // A caller's layout may move lines, so no line counts as kept while one is in use.
  const bool own_layout = !edit.layout || edit.layout->origins.empty();
  return own_layout && i < shape.line_texts.size() && collapsed(line) == collapsed(shape.line_texts[i]);
}

// Drops blanks and line breaks altogether, so that texts compare equal however they were split
// into lines or spaced.
std::string squeezed(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
  }
  return out;
}

// Per object, the text its item shows on the page as it is now.
Result<std::vector<std::string>> item_texts(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                            std::uint32_t page, const std::vector<std::uint32_t>& objects) {
  auto read = text::read_page_text(api, doc, page);
  if (!read) return read.error();
  std::map<std::uint32_t, std::string> by_index;
  for (bridge::PdfTextItem& item : text::text_items_from_objects(read->objects, read->frame)) {
    by_index.emplace(item.index, std::move(item.text));
  }
  std::vector<std::string> out;
  // operator[] gives an empty string for an object without an item, which keeps the texts parallel
  // to the objects.
  for (std::uint32_t o : objects) out.push_back(by_index[o]);
  return out;
}

// An edit back to the text a block had before an in-stream edit, on the
// objects that edit left: the page that edit found, given back as it was.
Result<std::optional<BlockEdited>> restore_kept(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                const BlockEdit& edit, const std::vector<std::uint32_t>& indices) {
  auto& kept = doc.kept_page_contents();
  // Newest entry first: when several match, the latest edit is the one taken back.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    // All three must match. objects_after is stored ascending without repeats, as indices is, so
    // the vectors compare directly, and the text is compared without blanks.
    if (it->page != edit.page || it->objects_after != indices || it->text_before != squeezed(edit.text)) continue;
    const engine::KeptPageContent entry = *it;
    // next(it).base() is the forward iterator to the entry that the reverse iterator stands on.
    // The entry is copied before, as erasing destroys it, and it leaves the list even if the
    // restore then fails.
    kept.erase(std::next(it).base());
    auto restored = restore_page_content(api, doc, entry);
    if (!restored) return restored.error();
    if (!restored.value()) return EngineError::pdf("de pagina is na deze wijziging nog veranderd");
    BlockEdited out;
    for (std::uint32_t o : entry.objects_before) out.objects.push_back(o);
    auto texts = item_texts(api, doc, edit.page, out.objects);
    if (!texts) return texts.error();
    out.texts = std::move(texts.value());
    return std::optional<BlockEdited>{std::move(out)};
  }
  return std::optional<BlockEdited>{};
}

// The new text's lines as `font` sets them at `size`: re-wrapped to the
// block's line widths when asked (measured in `document`, scaled by `k`),
// else its own lines.
Result<std::vector<std::string>> set_lines(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                           pdfium::FPDF_FONT font, float size, float k, const BlockEdit& edit,
                                           const std::vector<float>& widths) {
  if (!edit.rewrap) return split_trimmed_lines(edit.text);
  std::map<std::string, float> cache;
  return rewrap_lines(edit.text, widths, [&](const std::string& s) {
    auto known = cache.find(s);
    if (known != cache.end()) return known->second;
    float width = 0;
    if (auto o = new_line_object(api, document, font, size, s)) {
      if (pdfium::FS_QUADPOINTSF q; api.FPDFPageObj_GetRotatedBounds(o->get(), &q)) {
        width = (std::max({q.x1, q.x2, q.x3, q.x4}) - std::min({q.x1, q.x2, q.x3, q.x4})) * k;
      }
    }
    cache.emplace(s, width);
    return width;
  });
}

// The edit written into the page's content stream (stream_edit.h): a line
// whose text did not change keeps its objects, the others are cut out and
// written anew at their line's place. None when the page cannot be cut so;
// the page is then rewritten through PDFium.
Result<std::optional<BlockEdited>> edit_in_stream(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                  const BlockEdit& edit, const std::vector<std::uint32_t>& indices,
                                                  const text::PageText& page_text, const BlockShape& shape,
                                                  const ObjectStyle& style, const FontRule& rule,
                                                  const std::vector<PointF>& origins, float line_height) {
  const text::Matrix& m = style.matrix;
  // Length of the matrix's x axis. Widths measured on new line objects are multiplied by it, so
  // with a = 2 and b = 0 a measured 50 becomes 100.
  const float k = std::sqrt(m.a * m.a + m.b * m.b);
  // Line breaks depend on glyph widths when re-wrapping, so encode_in_font receives the line
  // breaking as a function of the font rather than finished lines.
  const LineMaker maker = [&](pdfium::FPDF_DOCUMENT document, pdfium::FPDF_FONT font) {
    return set_lines(api, document, font, style.size, k, edit, shape.widths);
  };
  auto chosen = encode_in_font(api, doc, edit.page, shape.dominant, edit.text, rule, edit.replacement,
                               strip_subset_prefix(style.base_name).first, maker);
  if (!chosen) return chosen.error();
  const FontEncoded& encoded = chosen.value();
  const bool replaced = encoded.any_replaced();
  const std::vector<std::string>& lines = encoded.lines;

  // Lines whose text stayed keep their objects.
  std::vector<bool> keep(lines.size(), false);
  std::vector<std::uint32_t> removed;
  for (std::size_t i = 0; i < shape.line_objects.size(); ++i) {
    if (i < lines.size()) keep[i] = line_kept(edit, shape, i, lines[i]);
    // Old lines with no counterpart in the new text go as well. If three lines become two and only
    // the first is the same, keep is {true, false} and the objects of lines two and three are
    // removed.
    if (i >= lines.size() || !keep[i]) {
      removed.insert(removed.end(), shape.line_objects[i].begin(), shape.line_objects[i].end());
    }
  }
  // Nothing changed: the page stays as it is.
  const bool unchanged = removed.empty() && lines.size() == shape.line_objects.size();
  // Lines were only added after an unchanged block, so there is no old object to cut; the caller
  // takes the rewrite route instead.
  if (removed.empty() && !unchanged) return std::optional<BlockEdited>{};
  for (std::uint32_t extra : fake_bold_copies(page_text.objects, removed)) removed.push_back(extra);

  StreamEdit change{edit.page, removed, {}, style.size, keep};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each output line gets a placement, kept ones included, so placements and keep share an
    // index. Only the position differs per line; a to d stay those of the style's matrix.
    const PointF at = page_text.frame.to_user(line_origin(origins, shape.p, line_height, i));
    // Checked before write_in_stream, so a position that cannot be written ends the edit before
    // any line is cut.
    if (!engine::writable_number(at.x) || !engine::writable_number(at.y)) {
      return EngineError::pdf(engine::kInvalidPosition);
    }
    change.placements.push_back(text::Matrix{m.a, m.b, m.c, m.d, at.x, at.y});
  }
  std::optional<StreamEdited> written;
  if (!unchanged) {
    auto cut = write_in_stream(api, doc, change, encoded);
    if (!cut) return cut.error();
    if (!cut.value()) return std::optional<BlockEdited>{};
    written = std::move(cut.value());
  }

  BlockEdited out;
  out.font_replaced = replaced;
  std::size_t added = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (blank(lines[i])) continue;
    if (!keep[i]) {
      // The counter moves only for lines that were written and are not blank; write_in_stream must
      // report its new objects in that same order.
      out.objects.push_back(written->added.at(added++));
      continue;
    }
    for (std::uint32_t o : shape.line_objects[i]) {
      // Writing can renumber the page's objects, so a kept object is looked up under its new
      // index; without a write the old index still holds.
      if (!written) {
        out.objects.push_back(o);
      } else if (const auto moved = written->moved.find(o); moved != written->moved.end()) {
        out.objects.push_back(moved->second);
      }
    }
  }
  auto texts = item_texts(api, doc, edit.page, out.objects);
  if (!texts) return texts.error();
  out.texts = std::move(texts.value());
  for (const PointF& o : shape.origins) out.previous.origins.push_back(page_text.frame.to_user(o));
  out.previous.line_height = shape.line_height;

  if (!written) return std::optional<BlockEdited>{std::move(out)};
  engine::KeptPageContent kept = std::move(written->kept);
  kept.objects_before = indices;
  kept.objects_after = out.objects;
  // restore_kept compares this list with ascending, repeat-free indices, so it is brought into the
  // same form; out.objects keeps its line order.
  std::sort(kept.objects_after.begin(), kept.objects_after.end());
  kept.objects_after.erase(std::unique(kept.objects_after.begin(), kept.objects_after.end()), kept.objects_after.end());
  std::string before;
  for (const std::string& line : shape.line_texts) before += line;
  kept.text_before = squeezed(before);
  doc.kept_page_contents().push_back(std::move(kept));
  return std::optional<BlockEdited>{std::move(out)};
}

}  // namespace

Result<BlockEdited> edit_text_block_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, const BlockEdit& edit) {
  if (edit.objects.empty()) return EngineError::pdf("geen tekst om te wijzigen");
  if (auto refused = engine::structure_refusal(api, doc, kTextEditRefused)) return *refused;
  std::vector<std::uint32_t> indices = edit.objects;
  // Ascending order without repeats: measure_block searches and counts on it, and restore_kept
  // compares the list as a whole.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());

  auto restored = restore_kept(api, doc, edit, indices);
  if (!restored) return restored.error();
  if (restored.value()) return std::move(*restored.value());

  auto page_text = text::read_page_text(api, doc, edit.page);
  if (!page_text) return page_text.error();
  auto first_visible = first_visible_origins(api, doc, edit.page, page_text->frame, indices);
  if (!first_visible) return first_visible.error();
  auto shape = measure_block(page_text.value(), indices, first_visible.value());
  if (!shape) return shape.error();
  const text::DisplayFrame& frame = page_text->frame;

  // The glyphs that count are those of the lines written: a line kept as
  // the block has it is not set again (its characters may read otherwise
  // than its glyphs are named, as TeX's quotes do).
  std::string changed;
  const std::vector<std::string> own_lines = split_trimmed_lines(edit.text);
  for (std::size_t i = 0; i < own_lines.size(); ++i) {
    // With lines A and B where only B was edited, changed holds only B, so a character of A that
    // the font lacks does not fail the edit here.
    if (!line_kept(edit, shape.value(), i, own_lines[i])) changed += own_lines[i] + "\n";
  }
  ObjectStyle style;
  std::set<char32_t> uncovered;  // of the whole text, in the block's font
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), edit.page);
    if (!page) return page.error();
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), static_cast<int>(shape->dominant));
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) return EngineError::pdf("geen tekst");
    auto read = object_style(api, object);
    if (!read) return read.error();
    style = std::move(read.value());
    if (style.font) {
      uncovered = uncovered_chars(api, doc, style.font, edit.text);
    } else {
      const std::u32string all = util::to_code_points(edit.text);
      // Without a font handle coverage is unknown, so every character counts as lacking and a
      // changed line needs the replacement.
      uncovered.insert(all.begin(), all.end());
    }
  }
  const bool covered = avoids(changed, uncovered);     // the changed lines
  // The rewrite sets unchanged lines again too, so there a lacking character in a kept line does
  // matter.
  const bool covered_all = avoids(edit.text, uncovered);  // for a rewrite of the whole block
  const std::string stripped = strip_subset_prefix(style.base_name).first;
  if (!covered && !edit.replacement) return EngineError::missing_glyphs(stripped);

  // The layout in use, displayed.
  std::vector<PointF> origins = shape->origins;
  float line_height = shape->line_height;
  if (edit.layout && !edit.layout->origins.empty()) {
    origins.clear();
    // A layout given by the caller is in user space, while line_origin works in displayed points.
    for (const PointF& o : edit.layout->origins) origins.push_back(frame.to_display(o));
    line_height = edit.layout->line_height;
  }
  const text::Matrix& m = style.matrix;
  const float k = std::sqrt(m.a * m.a + m.b * m.b);

  const FontRule rule{[&](const std::string& line) { return avoids(line, uncovered); },
                      [&](std::size_t i, const std::string& line) { return line_kept(edit, shape.value(), i, line); }};
  auto streamed = edit_in_stream(api, doc, edit, indices, page_text.value(), shape.value(), style, rule, origins,
                                 line_height);
  if (!streamed) return streamed.error();
  if (streamed.value()) return std::move(*streamed.value());

  // Lines depend on the font's widths when re-wrapped: measured once per
  // font, in the rehearsal's copy.
  std::map<bool, std::vector<std::string>> lines_for;
  // replaced is captured by value because it is a parameter that is gone when build runs; the rest
  // is captured by reference and lives until the enclosing function returns.
  const auto make_change = [&](bool replaced) {
    rewrite::PageChange change;
    change.removed = indices;
    for (std::uint32_t extra : fake_bold_copies(page_text->objects, indices)) change.removed.push_back(extra);
    change.build = [&, replaced](const pdfium::Pdfium& a, rewrite::RewriteTarget& target)
        -> Result<std::vector<rewrite::NewObject>> {
      // The replacement is dereferenced only when replaced is true, so it may be absent while the
      // block's own font is used.
      auto font =
          resolve_font(a, target, LineFont{shape->dominant, replaced ? &*edit.replacement : nullptr, edit.text});
      if (!font) return font.error();
      auto& lines = lines_for[replaced];
      // build can run more than once; lines already set for this font are reused, so the page gets
      // the same breaks as the rehearsal.
      if (lines.empty()) {
        auto set = set_lines(a, target.document(), font.value(), style.size, k, edit, shape->widths);
        if (!set) return set.error();
        lines = std::move(set.value());
      }
      return placed_lines(a, target.document(), font.value(), style, lines, 0, false, [&](std::size_t i) {
        return frame.to_user(line_origin(origins, shape->p, line_height, i));
      });
    };
    return change;
  };

  auto done = rewrite_in_font(api, doc, edit.page, covered_all, edit.replacement, stripped, make_change);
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
