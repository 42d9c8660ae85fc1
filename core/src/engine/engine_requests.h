// How the rest of the core asks the engine thread for work: every request
// sends one command and blocks until the engine answers.
//
// Running your own work on the engine thread (text, save, edit, comments,
// search and the like) goes through run_job, with_document or with_page:
//
//   Result<u32> count = engine::with_document(doc, [](EngineDoc& d, const Pdfium& api) -> Result<u32> {
//     return static_cast<u32>(api.FPDF_GetPageCount(d.document()));
//   });
//
// The job runs on the engine thread, in command order, under the PDFium lock
// (do not take it again); it may call any function of the PDFium table and
// must not keep PDFium handles beyond its return. An exception leaving the
// job becomes an Engine error. Before the engine has started a request
// answers NotStarted; when the engine drops a request unanswered,
// "geen antwoord van engine".
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/command_execution.h"
#include "engine/engine_command.h"
#include "engine/engine_doc.h"
#include "engine/engine_thread.h"
#include "engine/result.h"

namespace folvane::engine {

// Waits for the one answer of a command already sent.
template <class T>
Result<T> await_reply(std::future<Result<T>>& reply) {
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return EngineError::engine("geen antwoord van engine");
  }
}

// The request protocol: `make(Reply<T>)` builds the command that carries the
// reply; it is sent, then the answer awaited.
template <class T, class MakeCommand>
Result<T> request(MakeCommand&& make) {
  Reply<T> reply;
  std::future<Result<T>> answer = reply.get_future();
  if (auto refused = send_command(make(std::move(reply)))) return *refused;
  return await_reply(answer);
}

// Wraps a callable as a Job.
template <class F>
std::unique_ptr<Job> make_job(F&& body) {
  struct FunctionJob final : Job {
    explicit FunctionJob(F&& f) : f(std::forward<F>(f)) {}
    void run(EngineDoc* doc, const Pdfium& api) noexcept override { f(doc, api); }
    std::decay_t<F> f;
  };
  return std::make_unique<FunctionJob>(std::forward<F>(body));
}

// Runs job(EngineDoc* doc, const Pdfium& api) -> Result<T> on the engine
// thread; doc is null when the handle is not open.
template <class F>
auto run_job(u32 doc, F&& job) -> std::invoke_result_t<F&, EngineDoc*, const Pdfium&> {
  using R = std::invoke_result_t<F&, EngineDoc*, const Pdfium&>;
  static_assert(ResultTraits<R>::value, "a job answers a Result<T>");
  using T = typename ResultTraits<R>::value_type;
  return request<T>([&](Reply<T> reply) {
    return EngineCommand(RunJob{
        doc, make_job([body = std::forward<F>(job), reply = std::move(reply)](EngineDoc* d, const Pdfium& api) mutable {
          try {
            reply.set_value(guarded([&] { return body(d, api); }));
          } catch (...) {
          }
        })});
  });
}

// run_job for work on an open document: an unknown handle answers
// UnknownDocument. job(EngineDoc&, const Pdfium&) -> Result<T>.
template <class F>
auto with_document(u32 doc, F&& job) -> std::invoke_result_t<F&, EngineDoc&, const Pdfium&> {
  using R = std::invoke_result_t<F&, EngineDoc&, const Pdfium&>;
  return run_job(doc, [doc, body = std::forward<F>(job)](EngineDoc* d, const Pdfium& api) mutable -> R {
    if (!d) return EngineError::unknown_document(doc);
    return body(*d, api);
  });
}

// with_document for work on one loaded page: PageMissing for an index not
// below the page count. job(EngineDoc&, LoadedPage&, const Pdfium&) ->
// Result<T>; call page.mark_changed() after changing its objects.
template <class F>
auto with_page(u32 doc, u32 page, F&& job) -> std::invoke_result_t<F&, EngineDoc&, LoadedPage&, const Pdfium&> {
  using R = std::invoke_result_t<F&, EngineDoc&, LoadedPage&, const Pdfium&>;
  return with_document(doc, [page, body = std::forward<F>(job)](EngineDoc& d, const Pdfium& api) mutable -> R {
    auto loaded = doc_page(api, d, page);
    if (!loaded) return loaded.error();
    return body(d, loaded.value(), api);
  });
}

// Puts the document that work(const Pdfium&, EngineDoc& current) ->
// Result<std::unique_ptr<EngineDoc>> builds under the same handle. The
// handle's lock and signature registrations stay. Unknown handle:
// UnknownDocument, and the work does not run.
template <class F>
Result<Unit> replace_document(u32 doc, F&& work) {
  struct FunctionWork final : ReplaceWork {
    explicit FunctionWork(F&& f) : f(std::forward<F>(f)) {}
    Result<std::unique_ptr<EngineDoc>> run(const Pdfium& api, EngineDoc& current) override { return f(api, current); }
    std::decay_t<F> f;
  };
  return request<Unit>([&](Reply<Unit> reply) {
    return EngineCommand(
        ReplaceDocument{doc, std::make_unique<FunctionWork>(std::forward<F>(work)), std::move(reply)});
  });
}

Result<PdfDocumentInfo> request_open_file(std::string path, std::optional<std::string> password);
Result<PdfDocumentInfo> request_open_bytes(Bytes bytes, std::optional<std::string> password);
Result<RenderedFrame> request_render(u32 doc, u32 page, u32 width, u32 height);
Result<PdfDocumentInfo> request_merge(std::vector<u32> docs);
// The lock probe of bytes (loaded without a password); nothing is registered.
Result<lock::LockProbe> request_inspect_lock(Bytes bytes);

// Closes a document without waiting: the engine drops it and forgets
// everything kept for it (metadata snapshot, lock level, signatures) in
// command order, after the work queued before. Before the engine has
// started, the metadata snapshot is forgotten here at once.
void close_document(u32 doc);

}  // namespace folvane::engine
