// The refusal of an editing operation on a locked or read-only document;
// its text is what the viewer shows.
#pragma once

#include "bridge/records.h"
#include "core/async/user_error.h"

namespace folvane::app {

class DocumentLockedException : public UserError {
 public:
  DocumentLockedException(PdfLock lock, bool pdfaReadOnly);
  PdfLock lock() const { return lock_; }
  bool pdfaReadOnly() const { return pdfaReadOnly_; }
  void raise() const override { throw *this; }
  DocumentLockedException* clone() const override { return new DocumentLockedException(*this); }

  static QString textFor(PdfLock lock, bool pdfaReadOnly);

 private:
  PdfLock lock_;
  bool pdfaReadOnly_;
};

}  // namespace folvane::app
