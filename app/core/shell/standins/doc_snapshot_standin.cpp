/*
 * Wraps the session's live document handle without owning it, so releasing the snapshot leaves the
 * document open.
 */
#include "core/shell/standins/doc_snapshot_standin.h"

#include <QPromise>

#include "bridge/api/pdf.h"

namespace folvane::app {

void DocSnapshotStandin::release() const {
  if (owned) api::pdfClose(handle);
}

QFuture<DocSnapshotStandin> DocSnapshotStandin::of(EditSession& session) {
  QPromise<DocSnapshotStandin> promise;
  promise.start();
  // Handle 0 marks a session without a document.
  promise.addResult(DocSnapshotStandin{session.doc() ? session.doc()->handle() : 0, false});
  promise.finish();
  return promise.future();
}

}  // namespace folvane::app
