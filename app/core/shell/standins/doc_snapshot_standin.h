#pragma once
// The editing session's snapshot, until the session takes its own: the live
// document's handle, not owned. Pending edits are not in it yet.
#include <QFuture>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

struct DocSnapshotStandin {
  quint32 handle = 0;
  bool owned = false;
  // Closes the handle only when the snapshot owns it.
  void release() const;

  static QFuture<DocSnapshotStandin> of(EditSession& session);
};

}  // namespace folvane::app
