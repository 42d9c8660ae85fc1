/*
 * Closes a temporary copy once: owned is cleared first, so a second release() returns early.
 */
#include "core/edit_session/doc_snapshot.h"

#include "bridge/api/pdf.h"

namespace folvane::app {

void DocSnapshot::release() {
  if (!owned) return;
  owned = false;
  api::pdfClose(handle);
}

}  // namespace folvane::app
