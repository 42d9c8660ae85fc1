// The four edits of a page's comments in the open document, each one job on
// the engine thread: add a sticky note, move a note with its replies, set a
// comment's text, delete a comment with its replies. Positions are the
// note's top-left corner in fractions of the page as shown. A failure part
// way is not rolled back.
#pragma once

#include <optional>
#include <string>

#include "comments/comment_clock.h"
#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::comments {

using bridge::u32;

struct NewNote {
  u32 page = 0;
  float x = 0, y = 0;
  std::string text;
  std::optional<std::string> author;
};

// The new 20 × 20 point note, read back as the list reports it.
engine::Result<bridge::PdfComment> add_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                   const NewNote& note, const CommentClock& clock);

engine::Result<bridge::Unit> move_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page, u32 index,
                                              float x, float y, const CommentClock& clock);

engine::Result<bridge::Unit> set_comment_text_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page,
                                                  u32 index, const std::string& text, const CommentClock& clock);

engine::Result<bridge::Unit> delete_comment_job(const pdfium::Pdfium& api, engine::EngineDoc& doc, u32 page,
                                                u32 index);

// Shared with the reply: a /Text note on the page with the given rectangle,
// /Contents, /T when the author holds a non-blank character, /CreationDate
// and /M of the moment, and the comment colour. The open annotation.
engine::Result<pdfium::ScopedAnnotation> create_note(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                                     const pdfium::FS_RECTF& rect, const std::string& contents,
                                                     const std::optional<std::string>& author,
                                                     const CommentClock& clock);

}  // namespace folvane::comments
