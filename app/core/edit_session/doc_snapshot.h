// A document handle for printing, merging and comparing that holds the
// session's pending work: the live document when nothing is pending, else a
// temporary copy with the pending items written into it, which its user
// releases when done.
#pragma once

#include <QtGlobal>

namespace folvane::app {

struct DocSnapshot {
  quint32 handle = 0;
  bool owned = false;  // a temporary copy that release() closes

  // Closes the copy; nothing for the live document. Safe to call twice.
  void release();
};

}  // namespace folvane::app
