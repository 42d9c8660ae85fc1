#pragma once
// Stand-in for the merge dialog (answers the merged document, or null).
// Until that dialog exists the command counts as absent: its entry is
// disabled and its key does nothing.
#include <QFuture>
#include <memory>

#include "core/document/pdf_document.h"

namespace folvane::app {

struct MergeDialogStandin {
  static constexpr bool available = false;
  static QFuture<std::shared_ptr<PdfDocument>> show() {
    return QtFuture::makeReadyFuture(std::shared_ptr<PdfDocument>());
  }
};

}  // namespace folvane::app
