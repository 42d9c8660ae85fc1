// Answering a comment with a reply or a review state. The note is made by
// PDFium on a private copy of the document, tied to its comment by a raw
// incremental update of the copy's saved bytes, and the patched bytes become
// the document that takes the open one's place: either the whole reply is
// there or nothing changed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "comments/comment_clock.h"
#include "comments/reply_update.h"
#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::comments {

struct ReplyRequest {
  bridge::u32 page = 0;
  bridge::u32 index = 0;  // the comment answered
  std::string text;
  std::optional<std::string> author;
  std::optional<std::string> state;  // present: a review state ("Completed", "None")
};

// The first half of the reply: the open document saved and loaded as a
// private copy, earlier review states of the comment removed when a state
// is written, the new note made on the copy with the marker as its text,
// and the copy saved whole. The saved bytes and what the update must write.
struct NoteOnCopy {
  bridge::Bytes saved;
  ReplyUpdate update;
};
engine::Result<NoteOnCopy> reply_note_on_copy(const pdfium::Pdfium& api, const engine::EngineDoc& current,
                                              const ReplyRequest& request, const CommentClock& clock);

// The whole reply: the note on the copy, the update that ties it to its
// comment, and the patched bytes loaded as the new document; an error
// leaves the open document untouched.
engine::Result<std::unique_ptr<engine::EngineDoc>> reply_comment_job(const pdfium::Pdfium& api,
                                                                     const engine::EngineDoc& current,
                                                                     const ReplyRequest& request,
                                                                     const CommentClock& clock);

}  // namespace folvane::comments
