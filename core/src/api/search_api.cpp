// Bridge bodies of the page words, text selection, folded page search and
// the find for redaction. They read the document only and take no lock.
#include "bridge/bodies.h"
#include "engine/engine_answers.h"
#include "engine/engine_requests.h"
#include "search/search_jobs.h"

namespace folvane::api {

using engine::EngineDoc;
using engine::Pdfium;

Outcome<List<PdfSearchHit>> pdf_page_words(u32 doc, u32 page) {
  return engine::to_outcome(engine::with_document(
      doc, [page](EngineDoc& d, const Pdfium& api) { return search::page_words_job(api, d, page); }));
}

// The page and both corner points are captured by value, so the job holds its own copies and does
// not depend on this call's arguments while it runs on the engine thread.
Outcome<PdfTextSelection> pdf_select_text(u32 doc, u32 page, f32 x0, f32 y0, f32 x1, f32 y1) {
  return engine::to_outcome(engine::with_document(doc, [=](EngineDoc& d, const Pdfium& api) {
    return search::select_text_job(api, d, page, text::PointF{x0, y0}, text::PointF{x1, y1});
  }));
}

Outcome<PdfTextSelection> pdf_select_all_text(u32 doc, u32 page) {
  return engine::to_outcome(engine::with_document(doc, [page](EngineDoc& d, const Pdfium& api) {
    return search::select_all_text_job(api, d, page);
  }));
}

// The calling worker waits here for the engine's result. EngineBody<50> below runs the same job
// without that wait.
Outcome<List<PdfSearchHit>> pdf_search_page(u32 doc, u32 page, Str query, bool whole_words) {
  return engine::to_outcome(
      engine::with_document(doc, [page, query = std::move(query), whole_words](EngineDoc& d, const Pdfium& api) {
        return search::search_page_job(api, d, page, query, whole_words);
      }));
}

// Returns without waiting for the search, so the query is moved into the job: the arguments here
// may be gone by the time it runs. The second callback turns the engine's result, hits or error,
// into the bridge's form and hands it to the port answer.
void EngineBody<50>::start(PortAnswer<List<PdfSearchHit>> answer, u32 doc, u32 page, Str query, bool whole_words) {
  engine::with_document_then(
      doc,
      [page, query = std::move(query), whole_words](EngineDoc& d, const Pdfium& api) {
        return search::search_page_job(api, d, page, query, whole_words);
      },
      [answer](engine::Result<std::vector<PdfSearchHit>>&& r) { answer(engine::to_outcome(std::move(r))); });
}

// Takes no page number: the job gets the whole document, and its hits have a type of their own,
// unlike those of the page search.
Outcome<List<PdfTextHit>> pdf_find_text(u32 doc, Str query, bool whole_words) {
  return engine::to_outcome(
      engine::with_document(doc, [query = std::move(query), whole_words](EngineDoc& d, const Pdfium& api) {
        return search::find_text_job(api, d, query, whole_words);
      }));
}

}  // namespace folvane::api
