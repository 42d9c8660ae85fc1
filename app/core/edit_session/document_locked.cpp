/*
 * Chooses the refusal text and passes it to UserError, while the exception keeps both values for
 * whoever catches it.
 */
#include "core/edit_session/document_locked.h"

namespace folvane::app {

DocumentLockedException::DocumentLockedException(PdfLock lock, bool pdfaReadOnly)
    : UserError(textFor(lock, pdfaReadOnly)), lock_(lock), pdfaReadOnly_(pdfaReadOnly) {}

QString DocumentLockedException::textFor(PdfLock lock, bool pdfaReadOnly) {
  // Tested before the lock, which is therefore ignored here; below, every level but signOnly gets
  // the sealed text.
  if (pdfaReadOnly) {
    return QStringLiteral(
        "Dit PDF/A-bestand is geopend als alleen-lezen. Kies Bewerken inschakelen om het te wijzigen.");
  }
  if (lock == PdfLock::signOnly) return QStringLiteral("Dit document is vergrendeld: je kunt alleen nog een handtekening zetten.");
  return QStringLiteral("Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.");
}

}  // namespace folvane::app
