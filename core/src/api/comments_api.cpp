// Bridge bodies of the comments: the list of a page, the four edits and the
// reply. Every edit checks the document's lock first (strictly: a document
// locked for signing takes no comments) and sends nothing when refused; the
// list reads any document.
#include <cmath>

#include "bridge/bodies.h"
#include "comments/comment_edits.h"
#include "comments/comment_reply.h"
#include "comments/page_comments.h"
#include "engine/engine_requests.h"
#include "engine/page_geometry.h"
#include "lock/lock_registry.h"

namespace folvane::api {
namespace {

// A NaN or an infinity would end up in the annotation's rectangle and break
// the file.
bool finite_position(f32 x, f32 y) { return std::isfinite(x) && std::isfinite(y); }

ErrorText invalid_position() { return fail(engine::EngineError::pdf(engine::kInvalidPosition).message()); }

template <class Job>
auto on_document(u32 doc, Job job) {
  return engine::to_outcome(engine::with_document(doc, std::move(job)));
}

}  // namespace

Outcome<List<PdfComment>> pdf_list_comments(u32 doc, u32 page) {
  return on_document(doc, [page](engine::EngineDoc& d, const engine::Pdfium& api) {
    return comments::read_page_comments(api, d, page);
  });
}

Outcome<PdfComment> pdf_add_comment(u32 doc, u32 page, f32 x, f32 y, Str text, Opt<Str> author) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (!finite_position(x, y)) return invalid_position();
  comments::NewNote note{page, x, y, std::move(text), std::move(author)};
  return on_document(doc, [note = std::move(note)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return comments::add_comment_job(api, d, note, comments::system_comment_clock());
  });
}

Outcome<Unit> pdf_move_comment(u32 doc, u32 page, u32 index, f32 x, f32 y) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (!finite_position(x, y)) return invalid_position();
  return on_document(doc, [=](engine::EngineDoc& d, const engine::Pdfium& api) {
    return comments::move_comment_job(api, d, page, index, x, y, comments::system_comment_clock());
  });
}

Outcome<Unit> pdf_set_comment_text(u32 doc, u32 page, u32 index, Str text) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return on_document(doc, [=, text = std::move(text)](engine::EngineDoc& d, const engine::Pdfium& api) {
    return comments::set_comment_text_job(api, d, page, index, text, comments::system_comment_clock());
  });
}

Outcome<Unit> pdf_delete_comment(u32 doc, u32 page, u32 index) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return on_document(doc, [=](engine::EngineDoc& d, const engine::Pdfium& api) {
    return comments::delete_comment_job(api, d, page, index);
  });
}

Outcome<Unit> pdf_reply_comment(u32 doc, u32 page, u32 index, Str text, Opt<Str> author, Opt<Str> state) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  comments::ReplyRequest request{page, index, std::move(text), std::move(author), std::move(state)};
  return engine::to_outcome(engine::replace_document(
      doc, [request = std::move(request)](const engine::Pdfium& api, engine::EngineDoc& current) {
        return comments::reply_comment_job(api, current, request, comments::system_comment_clock());
      }));
}

}  // namespace folvane::api
