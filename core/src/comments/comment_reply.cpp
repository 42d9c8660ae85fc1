/*
 * Adds a reply by working on a copy: the open document is saved to bytes and loaded again, a
 * placeholder note is created there, and the copy is saved once more. write_reply_update then
 * works on those bytes with the collected ReplyUpdate, and the result is loaded as a new document.
 * The open document is const throughout, so a failure at any step returns an error and leaves it
 * in use as it was.
 */
#include "comments/comment_reply.h"

#include "comments/comment_annotations.h"
#include "comments/comment_edits.h"
#include "comments/comment_names.h"
#include "comments/page_comments.h"
#include "comments/reply_update.h"
#include "engine/pdfium_failure.h"
#include "save/pdfium_save.h"

namespace folvane::comments {

using engine::EngineError;
using engine::Result;

Result<NoteOnCopy> reply_note_on_copy(const pdfium::Pdfium& api, const engine::EngineDoc& current,
                                      const ReplyRequest& request, const CommentClock& clock) {
  // Any security handler, one of an unknown revision too.
  if (api.FPDF_GetSecurityHandlerRevision(current.document()) != -1) {
    return EngineError::pdf("in een beveiligd document kan niet worden gereageerd");
  }
  auto saved = save::pdfium_save(api, current);
  if (!saved) return saved.error();
  auto copy = engine::load_document(api, std::move(saved.value()), std::nullopt);
  if (!copy) return copy.error();

  // One token for the marker, a generated parent name and the reply, so the names of one call
  // belong together.
  const std::string token = time_token(clock());
  const std::string marker = reply_marker(token);
  ReplyUpdate update{marker, request.index, {}, token, request.text, request.state};
  {
    auto page = engine::doc_page(api, *copy.value(), request.page);
    if (!page) return page.error();
    pdfium::FPDF_PAGE p = page.value().get();

    std::string parent_nm;
    pdfium::FS_RECTF rect{};
    {
      auto parent = comment_at(api, p, request.index);
      if (!parent) return parent.error();
      parent_nm = annotation_text(api, parent.value().get(), "NM");
      if (!api.FPDFAnnot_GetRect(parent.value().get(), &rect)) {
        return engine::engine_error_from_pdfium("rechthoek van de opmerking onleesbaar");
      }
    }
    // A reply or a state cannot be a parent itself, which keeps threads one level deep.
    if (parse_comment_nm(parent_nm).in_reply_to) return EngineError::pdf("op een reactie kun je niet reageren");
    // A parent without a name gets one here, but only in the update; the copy's annotation is not
    // renamed at this point.
    update.parent_name = parent_nm.empty() ? generated_parent_name(token) : parent_nm;

    if (request.state) {
      // One review state per comment: the earlier ones go.
      const auto replies = reply_indices(api, p, update.parent_name);
      // Walked from the back, so that with ascending indices a removal does not shift those still
      // to be visited.
      for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
        pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(p, static_cast<int>(*it)));
        if (!annot) return engine::engine_error_from_pdfium("reactie onleesbaar");
        const bool carries_state = parse_comment_nm(annotation_text(api, annot.get(), "NM")).state.has_value();
        annot.reset();
        // Plain text replies stay; only those whose name carries a state are removed.
        if (!carries_state) continue;
        if (!api.FPDFPage_RemoveAnnot(p, static_cast<int>(*it))) {
          return engine::engine_error_from_pdfium("oude status kan niet worden verwijderd");
        }
        // Keeps the parent's index right. With the parent at 4 and states at 2 and 6, removing 6
        // changes nothing and removing 2 makes it 3.
        if (*it < update.parent_index) --update.parent_index;
      }
    }
    // The note gets the marker as its contents, not the reply text, which travels in the update.
    // It comes after the removals and is appended last, so the parent's index no longer moves.
    auto note = create_note(api, p, rect, marker, request.author, clock);
    if (!note) return note.error();
  }
  auto with_note = save::pdfium_save(api, *copy.value());
  if (!with_note) return with_note.error();
  return NoteOnCopy{std::move(with_note.value()), std::move(update)};
}

Result<std::unique_ptr<engine::EngineDoc>> reply_comment_job(const pdfium::Pdfium& api,
                                                             const engine::EngineDoc& current,
                                                             const ReplyRequest& request, const CommentClock& clock) {
  auto note = reply_note_on_copy(api, current, request, clock);
  if (!note) return note.error();
  auto patched = write_reply_update(std::move(note.value().saved), note.value().update);
  if (!patched) return patched.error();
  auto loaded = engine::load_document(api, std::move(patched.value()), std::nullopt);
  if (!loaded) return loaded.error();
  // A freshly loaded document has to be marked by hand as holding a change, here the reply.
  loaded.value()->mark_changed();
  return std::move(loaded.value());
}

}  // namespace folvane::comments
