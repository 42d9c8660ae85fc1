/*
 * Carries out the edits of comments on a loaded page through PDFium. Each job opens the page,
 * checks its target and the new values first, marks the document changed and only then writes or
 * removes, or, when adding, marks it right after the attempt. Positions are clamped in the frame
 * of the page as shown and converted to user space last, so page rotation does not affect the
 * limits. Replies are found through the parent's /NM, which must therefore be read before the
 * parent is closed or removed.
 */
#include "comments/comment_edits.h"

#include <algorithm>
#include <cmath>

#include "comments/comment_annotations.h"
#include "comments/page_comments.h"
#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"
#include "util/unicode_whitespace.h"

namespace folvane::comments {
namespace {

using engine::EngineError;
using engine::Result;

constexpr float kNoteSize = 20;

// The rectangle of a note whose top-left corner lies at (left, top) of the
// page as shown, w × h points in that frame, in user space.
engine::PageRect displayed_rect(const engine::PageFrame& frame, float left, float top, float w, float h) {
  // On a rotated page the shown top-left corner can be any corner in user space, so two opposite
  // corners are converted and then sorted by minimum and maximum.
  const engine::PagePoint a = frame.from_display({left, top});
  const engine::PagePoint b = frame.from_display({left + w, top + h});
  return engine::PageRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// FS_RECTF lists left, top, right, bottom; top is the larger y in user space, hence y1 before y0.
pdfium::FS_RECTF annotation_rect(const engine::PageRect& r) { return pdfium::FS_RECTF{r.x0, r.y1, r.x1, r.y0}; }

bool writable(const engine::PageRect& r) {
  return engine::writable_number(r.x0) && engine::writable_number(r.y0) && engine::writable_number(r.x1) &&
         engine::writable_number(r.y1);
}

EngineError pdfium_failure(const char* what) { return engine::engine_error_from_pdfium(what); }

// The modification stamp every change of a comment carries.
bool stamp(const pdfium::Pdfium& api, pdfium::FPDF_ANNOTATION annot, const CommentClock& clock) {
  // Asks the clock again on each call, so a note and its replies moved in one job can carry
  // different times.
  return set_annotation_text(api, annot, "M", comment_date_text(clock()));
}

}  // namespace

Result<pdfium::ScopedAnnotation> create_note(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                             const pdfium::FS_RECTF& rect, const std::string& contents,
                                             const std::optional<std::string>& author, const CommentClock& clock) {
  // The annotation is on the page from here on. The later error returns close the handle but leave
  // the annotation there.
  pdfium::ScopedAnnotation note(api, api.FPDFPage_CreateAnnot(page, pdfium::FPDF_ANNOT_TEXT));
  if (!note) return pdfium_failure("notitie kan niet worden gemaakt");
  if (!api.FPDFAnnot_SetRect(note.get(), &rect) || !set_annotation_text(api, note.get(), "Contents", contents)) {
    return pdfium_failure("notitie kan niet worden ingevuld");
  }
  // Trimming serves only the test for a blank author; the name is written with its surrounding
  // spaces.
  if (author && !util::trim_whitespace(*author).empty() && !set_annotation_text(api, note.get(), "T", *author)) {
    return pdfium_failure("auteur kan niet worden gezet");
  }
  // Taken once, so that both dates of a new note are equal.
  const std::string now = comment_date_text(clock());
  if (!set_annotation_text(api, note.get(), "CreationDate", now) || !set_annotation_text(api, note.get(), "M", now)) {
    return pdfium_failure("datum kan niet worden gezet");
  }
  if (!api.FPDFAnnot_SetColor(note.get(), pdfium::FPDFANNOT_COLORTYPE_Color, 255, 209, 48, 255)) {
    return pdfium_failure("kleur kan niet worden gezet");
  }
  return note;
}

Result<bridge::PdfComment> add_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, const NewNote& note,
                                           const CommentClock& clock) {
  int index = 0;
  {
    auto page = engine::doc_page(api, doc, note.page);
    if (!page) return page.error();
    const engine::PageFrame frame = engine::page_frame(api, page.value().get());
    const float dw = frame.display_width(), dh = frame.display_height();
    // The largest fraction that keeps the whole note on the page: at a width of 600 it is 1 - 20 /
    // 600, so x = 1 puts the left edge at 580 and the right one at 600. On a page narrower than
    // the note the limit is 0. The inner max prevents a division by zero.
    const float limit_x = std::max(0.0f, 1 - kNoteSize / std::max(dw, 1.0f));
    const float limit_y = std::max(0.0f, 1 - kNoteSize / std::max(dh, 1.0f));
    // A NaN passes both comparisons unchanged and is left to the writable test below.
    const float x = std::min(std::max(note.x, 0.0f), limit_x);
    const float y = std::min(std::max(note.y, 0.0f), limit_y);
    const engine::PageRect r = displayed_rect(frame, dw * x, dh * y, kNoteSize, kNoteSize);
    if (!writable(r)) return EngineError::pdf(engine::kInvalidPosition);

    auto created = create_note(api, page.value().get(), annotation_rect(r), note.text, note.author, clock);
    // Before the error check, because a create_note that fails half way may already have added the
    // annotation.
    doc.mark_changed();
    if (!created) return created.error();
    // PDFium appends a new annotation, so it has the last index.
    index = api.FPDFPage_GetAnnotCount(page.value().get()) - 1;
  }
  auto listed = read_page_comments(api, doc, note.page);
  if (!listed) return listed.error();
  // Matched by annotation index, not by place in the list, since annotations that are no comments
  // take up indices too.
  for (bridge::PdfComment& c : listed.value()) {
    if (static_cast<int>(c.index) == index) return std::move(c);
  }
  return EngineError::pdf("opmerking niet teruggevonden");
}

Result<bridge::Unit> move_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page, u32 index, float x,
                                      float y, const CommentClock& clock) {
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  pdfium::FPDF_PAGE p = loaded.value().get();
  const engine::PageFrame frame = engine::page_frame(api, p);
  auto note = comment_at(api, p, index);
  if (!note) return note.error();
  if (api.FPDFAnnot_GetSubtype(note.value().get()) != pdfium::FPDF_ANNOT_TEXT) {
    return EngineError::pdf("alleen notities kunnen verplaatst worden");
  }
  pdfium::FS_RECTF current{};
  if (!api.FPDFAnnot_GetRect(note.value().get(), &current)) return pdfium_failure("rechthoek onleesbaar");

  // The note's size as shown, and the clamp in that frame.
  const engine::DisplayPoint a = frame.to_display({current.left, current.top});
  const engine::DisplayPoint b = frame.to_display({current.right, current.bottom});
  // Rotation can swap the order of the corners, hence the absolute values. The size is measured as
  // shown, so the note keeps its own size instead of the 20 points of a new one.
  const float w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  const float dw = frame.display_width(), dh = frame.display_height();
  // Same limit as for a new note, with its own size: 40 wide on a page of 600 gives 1 - 40 / 600,
  // so x = 1 puts the left edge at 560.
  const float limit_x = std::max(0.0f, 1 - w / std::max(dw, 1.0f));
  const float limit_y = std::max(0.0f, 1 - h / std::max(dh, 1.0f));
  x = std::clamp(x, 0.0f, limit_x);
  y = std::clamp(y, 0.0f, limit_y);
  const engine::PageRect r = displayed_rect(frame, dw * x, dh * y, w, h);
  if (!writable(r)) return EngineError::pdf(engine::kInvalidPosition);
  const pdfium::FS_RECTF moved = annotation_rect(r);

  // Set before the first write, so a failure between the rectangle and the stamp, or among the
  // replies, still leaves the document marked as changed.
  doc.mark_changed();
  if (!api.FPDFAnnot_SetRect(note.value().get(), &moved) || !stamp(api, note.value().get(), clock)) {
    return pdfium_failure("notitie kan niet worden verplaatst");
  }
  const std::string name = annotation_text(api, note.value().get(), "NM");
  note.value().reset();
  // Replies refer to their parent by name, so a note without one has none to move.
  if (name.empty()) return bridge::Unit{};
  // Replies get the very rectangle of the parent, not a shift by the same distance. Setting a
  // rectangle changes no index, so the list stays valid throughout.
  for (const u32 i : reply_indices(api, p, name)) {
    pdfium::ScopedAnnotation reply(api, api.FPDFPage_GetAnnot(p, static_cast<int>(i)));
    if (!reply) continue;
    if (!api.FPDFAnnot_SetRect(reply.get(), &moved) || !stamp(api, reply.get(), clock)) {
      return pdfium_failure("reactie kan niet worden verplaatst");
    }
  }
  return bridge::Unit{};
}

Result<bridge::Unit> set_comment_text_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page, u32 index,
                                          const std::string& text, const CommentClock& clock) {
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  // Any comment subtype is accepted here, unlike in a move, which takes only notes.
  auto comment = comment_at(api, loaded.value().get(), index);
  if (!comment) return comment.error();
  doc.mark_changed();
  if (!set_annotation_text(api, comment.value().get(), "Contents", text) ||
      !stamp(api, comment.value().get(), clock)) {
    return pdfium_failure("tekst kan niet worden gezet");
  }
  return bridge::Unit{};
}

Result<bridge::Unit> delete_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page, u32 index) {
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  pdfium::FPDF_PAGE p = loaded.value().get();
  std::vector<u32> doomed;
  {
    auto comment = comment_at(api, p, index);
    if (!comment) return comment.error();
    const std::string name = annotation_text(api, comment.value().get(), "NM");
    // With an empty name the lookup is skipped and only the comment itself goes.
    if (!name.empty()) doomed = reply_indices(api, p, name);
  }
  doomed.push_back(index);
  std::sort(doomed.begin(), doomed.end());
  // A double index would remove a second annotation: after the first removal its slot holds the
  // one that followed.
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  doc.mark_changed();
  // From the highest index down, because a removal shifts the later ones. With comment 2 and
  // replies 5 and 7 the order is 7, 5, 2; starting at 2 would turn 5 into 4 and hit the wrong
  // annotation.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(p, static_cast<int>(*it)));
    if (!annot) return pdfium_failure("opmerking kan niet worden gelezen");
    // Closed before the removal, so no open handle refers to an annotation that is gone.
    annot.reset();
    if (!api.FPDFPage_RemoveAnnot(p, static_cast<int>(*it))) return pdfium_failure("opmerking kan niet worden verwijderd");
  }
  return bridge::Unit{};
}

}  // namespace folvane::comments
