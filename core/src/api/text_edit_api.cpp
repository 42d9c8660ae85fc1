// Bridge bodies of the in-place text edits: a block, one object, and the
// removal of objects. Each checks the lock first, then the replacement font,
// then runs its job on the engine thread.
#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "lock/lock_registry.h"
#include "textedit/block_edit.h"
#include "textedit/object_edit.h"

namespace folvane::api {
namespace {

using engine::EngineDoc;
using engine::Pdfium;

// The font choice of an optional record; the record's own refusal text.
util::Expected<std::optional<textedit::FontChoice>, std::string> choice_of(Opt<PdfFallbackFont> fallback) {
  // No record is not an error: it succeeds with an empty choice, and the edit goes on without a
  // replacement font. Only a record that is present and refused gives the error text.
  if (!fallback) return std::optional<textedit::FontChoice>{};
  auto choice = textedit::fallback_font_choice(std::move(*fallback));
  if (!choice) return choice.error();
  return std::optional<textedit::FontChoice>{std::move(choice.value())};
}

}  // namespace

Outcome<PdfBlockEditResult> pdf_edit_text_block(u32 doc, u32 page, List<u32> objects, Str text,
                                                Opt<PdfFallbackFont> fallback, bool multi_line,
                                                Opt<PdfLineLayout> layout) {
  // Because the lock is asked before the font record is looked at, a locked document answers with
  // the lock's refusal even when the font is bad too.
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  auto choice = choice_of(std::move(fallback));
  if (!choice) return fail(choice.error());
  // The layout starts out empty and is filled below only when the caller sent one.
  textedit::BlockEdit edit{page, std::move(objects), std::move(text), std::move(choice.value()), multi_line, {}};
  if (layout) {
    textedit::LineLayout given;
    // The two lists are paired by index, and the shorter one sets the count: three lefts with two
    // baselines give two origins, and the third left is dropped. This keeps the loop inside both
    // lists.
    const std::size_t n = std::min(layout->lefts.size(), layout->baselines.size());
    for (std::size_t i = 0; i < n; ++i) given.origins.push_back({layout->lefts[i], layout->baselines[i]});
    given.line_height = layout->lineHeight;
    edit.layout = std::move(given);
  }
  auto edited = engine::with_document(doc, [edit = std::move(edit)](EngineDoc& d, const Pdfium& api) {
    return textedit::edit_text_block_job(api, d, edit);
  });
  if (!edited) return fail(edited.error().message());
  // The engine's result is unpacked into the bridge record here, after the job has finished.
  PdfBlockEditResult out;
  out.objects = std::move(edited->objects);
  out.lines = std::move(edited->texts);
  out.flag = edited->font_replaced;
  // The layout from before the edit goes back as parallel lists, where entry i of lefts and of
  // baselines belong to the same line. That is the form this function takes as its layout
  // argument.
  for (const text::PointF& o : edited->previous.origins) {
    out.previous.lefts.push_back(o.x);
    out.previous.baselines.push_back(o.y);
  }
  out.previous.lineHeight = edited->previous.line_height;
  return out;
}

Outcome<PdfObjectEditResult> pdf_edit_object_text(u32 doc, u32 page, u32 object, Str text,
                                                  Opt<PdfFallbackFont> fallback) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  auto choice = choice_of(std::move(fallback));
  if (!choice) return fail(choice.error());
  // The text and the font choice move into the closure, so the job owns what it reads on the
  // engine thread.
  auto edited = engine::with_document(
      doc, [page, object, text = std::move(text), choice = std::move(choice.value())](EngineDoc& d, const Pdfium& api) {
        return textedit::edit_object_text_job(api, d, page, object, text, choice);
      });
  if (!edited) return fail(edited.error().message());
  return PdfObjectEditResult{edited->object, edited->font_replaced, std::move(edited->added)};
}

// Needs no font choice, since nothing is written in place of the objects; only the lock can refuse
// before the job is handed over.
Outcome<Unit> pdf_remove_text_objects(u32 doc, u32 page, List<u32> objects) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return engine::to_outcome(engine::with_document(doc, [page, objects = std::move(objects)](EngineDoc& d, const Pdfium& api) {
    return textedit::remove_text_objects_job(api, d, page, objects);
  }));
}

}  // namespace folvane::api
