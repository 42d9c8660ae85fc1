/*
 * Runs one engine command at a time against the document table. execute_command takes the command
 * over, and std::visit picks the Executor overload for its type. The overloads with a reply go
 * through `answer`, which sends the body's result, or the error made from its exception; Close and
 * RunJob do without it.
 */
#include "engine/command_execution.h"

#include "engine/merge_documents.h"
#include "engine/open_document.h"
#include "engine/render_page.h"
#include "forms/add_form_fields.h"
#include "lock/lock_registry.h"
#include "meta/metadata_snapshots.h"

namespace folvane::engine {
namespace {

// A reply whose requester has gone is dropped; the command's effect stays.
template <class T, class F>
void answer(Reply<T>& reply, F&& body) noexcept {
  // `guarded` already turns a failure of the body into an error result, so the catch is left for
  // what sending the reply throws.
  try {
    reply.set_value(guarded(std::forward<F>(body)));
  } catch (...) {
  }
}

struct Executor {
  const Pdfium& api;
  DocumentTable& table;

  void operator()(OpenFile& c) {
    answer(c.reply, [&] { return open_file(api, table, c.path, c.password); });
  }
  void operator()(OpenBytes& c) {
    answer(c.reply, [&] { return open_bytes(api, table, std::move(c.bytes), c.password); });
  }
  void operator()(RenderPage& c) {
    answer(c.reply, [&] { return render_page(api, table, c.doc, c.page, c.width, c.height); });
  }
  // Everything the core keeps per document goes here, in command order, so
  // that work queued before the close still sees it.
  void operator()(Close& c) {
    try {
      table.remove(c.doc);
      meta::forget_snapshot(c.doc);
      lock::forget_document(c.doc);
    } catch (...) {
    }
  }
  void operator()(Merge& c) {
    answer(c.reply, [&] { return merge_documents(api, table, c.docs); });
  }
  void operator()(RunJob& c) {
    // This runs outside `answer`, so an exception from the job would meet execute_command's
    // noexcept and end the program. The job gets whatever `find` returns, which is null for an
    // unknown document.
    if (c.job) c.job->run(table.find(c.doc), api);
  }
  void operator()(ReplaceDocument& c) {
    answer(c.reply, [&]() -> Result<Unit> {
      EngineDoc* current = table.find(c.doc);
      if (!current) return EngineError::unknown_document(c.doc);
      auto replacement = c.work->run(api, *current);
      if (!replacement) return replacement.error();
      if (!replacement.value()) return EngineError::engine("geen vervangend document");
      // The old document stays in the table until the replacement is complete, so each failure
      // above leaves it in place under the same id.
      table.put(c.doc, std::move(replacement.value()));
      return Unit{};
    });
  }
  void operator()(AddFormFields& c) {
    answer(c.reply, [&] { return forms::add_form_fields(api, table, c.doc, c.fields); });
  }
  void operator()(InspectLock& c) {
    answer(c.reply, [&]() -> Result<lock::LockProbe> { return probe_document(api, c.bytes, std::nullopt); });
  }
};

}  // namespace

void execute_command(const Pdfium& api, DocumentTable& table, EngineCommand&& command) noexcept {
  EngineCommand local = std::move(command);
  std::visit(Executor{api, table}, local);
}

}  // namespace folvane::engine
