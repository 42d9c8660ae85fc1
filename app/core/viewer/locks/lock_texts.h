// What the viewer says about a document closed to editing: the banner under
// the toolbar, the signature chip and the signature dialog, worked out from
// the document's lock facts alone, so that the views only show them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "bridge/records.h"

namespace folvane::app {

// The lock facts of one document as the session reports them.
struct LockFacts {
  std::vector<PdfSignatureInfo> signatures;
  bool removed = false;  // the signatures are removed for this session
  bool dirty = false;
  bool canEdit = false;
  bool pdfaReadOnly = false;
  bool canRemoveSignatures = false;
  bool canRestoreSignatures = false;
  PdfLock lock = PdfLock::none;
  QString pdfa;  // "PDF/A-2b"; empty when none
  bool formLeftOut = false;  // the core opened it without its form (fields not drawn)

  bool hasSignatures() const { return !signatures.empty(); }
  bool signaturesRemoved() const { return hasSignatures() && removed; }
  // Signatures in place of which one does not verify over the file.
  bool signaturesInvalid() const;
  // Signatures in place that verify, of which one comes from a signer whose
  // certificate no trusted issuer vouches for.
  bool signersUnconfirmed() const;
};

enum class SignatureChoice { restore, unlock };

// "Ondertekend door Anna en 2 anderen", "Digitaal ondertekend", …
QString signedByLine(const std::vector<PdfSignatureInfo>& signatures);

// The banner slot: kind is "signature", "pdfa", "lock", "form" (a document
// open to editing whose form was left out) or "" (none); a banner of
// another kind for a document whose form was left out says so after its
// own text. The
// map also holds text, icon, color ("signed", "invalid", "removed", "info",
// "muted"; muted also for a signer nobody vouches for),
// and the labels of its buttons ("" when the button is not shown):
// unlockLabel, restoreLabel, enableLabel.
QVariantMap lockBanner(const LockFacts& facts, bool narrow);

// The toolbar chip: shown, icon, color, label, tooltip.
QVariantMap signatureChip(const LockFacts& facts);

// The signature dialog: title, text, icon, color, rows (signer, date,
// reason, verified, icon, color), rowsRemoved, dismissLabel, actionLabel, action ("unlock",
// "restore" or "" when only the dismiss button shows).
QVariantMap signatureDialog(const LockFacts& facts, bool editing);

// The message when editing a locked document is refused.
QString lockedRefusal(PdfLock lock);

// Texts of the PDF/A question.
QString pdfaQuestionText(const QString& pdfa);

}  // namespace folvane::app
