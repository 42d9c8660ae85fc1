/*
 * Turns the facts about a document's signatures and locks into the Dutch texts, icon names and
 * colour names shown for them. lockBanner(), signatureChip() and signatureDialog() each read the
 * same LockFacts and return a map, without changing the facts. They share one precedence: removed
 * signatures first, then one that does not hold, then a signer who is not confirmed, then
 * signatures in order. signaturesInvalid() and signersUnconfirmed() carry part of that order, so a
 * new state has to be fitted in there as well as in the three builders.
 */
#include "core/viewer/locks/lock_texts.h"

#include "core/signing/shown_name.h"

namespace folvane::app {

namespace {

// A name, date or reason as a signature holds it, shown and not laid out.
QString text(const std::optional<std::string>& value) {
  return value ? shownName(QString::fromStdString(*value)) : QString();
}

// The date of a signature whose date names no moment.
const std::string kUnknownDate = "onbekend";

// An empty string counts as missing, so a signer of "" gets the same fallback wording as no signer
// at all.
bool present(const std::optional<std::string>& value) { return value.has_value() && !value->empty(); }

// Why a signature does not hold: changed, changed after it, or refused for
// a reason of its own.
QString invalidText(const PdfSignatureInfo& s) {
  // Opens the texts for signatures that could not be checked, as opposed to those that were
  // checked and found wrong.
  const QString unchecked = QStringLiteral("De handtekening kan niet worden gecontroleerd: ");
  switch (s.check) {
    // The one failure text that names the signer; without a name it speaks of "een ondertekenaar".
    case PdfSignatureCheck::changedAfter:
      return QStringLiteral("De handtekening van ") +
             (present(s.signer) ? text(s.signer) : QStringLiteral("een ondertekenaar")) +
             QStringLiteral(" geldt niet voor wat je ziet: het document is na deze handtekening gewijzigd.");
    case PdfSignatureCheck::badSignature:
      return QStringLiteral(
          "De handtekening van dit document klopt niet: ze past niet bij het certificaat van de ondertekenaar.");
    case PdfSignatureCheck::severalSigners:
      return unchecked + QStringLiteral("er staan meerdere ondertekenaars in één handtekening.");
    case PdfSignatureCheck::noCertificate:
      return unchecked + QStringLiteral("het certificaat van de ondertekenaar ontbreekt.");
    case PdfSignatureCheck::unsupported:
      return unchecked + QStringLiteral("ze gebruikt een methode die niet wordt ondersteund.");
    case PdfSignatureCheck::badByteRange:
      return unchecked + QStringLiteral("het ondertekende bereik van het bestand klopt niet.");
    case PdfSignatureCheck::unreadable:
      return unchecked + QStringLiteral("ze kan niet worden gelezen.");
    // Both fall out of the switch to the general text below. Without a default label a compiler
    // can warn when an enumerator is added and not handled here.
    case PdfSignatureCheck::changed:
    case PdfSignatureCheck::valid:
      break;
  }
  return QStringLiteral("De handtekening van dit document klopt niet: het is na het ondertekenen gewijzigd.");
}

// The reason of the first signature that does not hold.
QString invalidText(const LockFacts& f) {
  for (const PdfSignatureInfo& s : f.signatures) {
    if (!s.verified) return invalidText(s);
  }
  // Reached only when every signature verifies or there are none. The callers ask
  // signaturesInvalid() first, so for them the loop has already found one.
  return invalidText(PdfSignatureInfo{});
}

// The signatures that hold for the file as shown: only they may name a
// signer for it.
std::vector<PdfSignatureInfo> verifiedOnes(const std::vector<PdfSignatureInfo>& signatures) {
  // Keeps the document's order, which matters because signedByLine() names the first signer it
  // finds.
  std::vector<PdfSignatureInfo> out;
  for (const PdfSignatureInfo& s : signatures) {
    if (s.verified) out.push_back(s);
  }
  return out;
}

// Why a signer of a valid signature is not confirmed, or that the answer is
// still to come.
QString unconfirmedText(PdfSignerTrust trust) {
  // Opens the definite reasons only. A check that is still running or could not be made returns a
  // sentence of its own, since "niet bevestigd" with a cause would claim too much.
  const QString start = QStringLiteral("De identiteit van de ondertekenaar is niet bevestigd: ");
  switch (trust) {
    case PdfSignerTrust::checking:
      return QStringLiteral("De identiteit van de ondertekenaar wordt nog gecontroleerd.");
    case PdfSignerTrust::unavailable:
      return QStringLiteral("De identiteit van de ondertekenaar kon niet worden gecontroleerd.");
    case PdfSignerTrust::expired:
      return start + QStringLiteral("het certificaat van de ondertekenaar is verlopen.");
    case PdfSignerTrust::notYetValid:
      return start + QStringLiteral("het certificaat van de ondertekenaar is nog niet geldig.");
    case PdfSignerTrust::issuerExpired:
      return start + QStringLiteral("het certificaat van een uitgever in de keten is verlopen.");
    case PdfSignerTrust::issuerNotYetValid:
      return start + QStringLiteral("het certificaat van een uitgever in de keten is nog niet geldig.");
    case PdfSignerTrust::distrusted:
      return start + QStringLiteral("een certificaat in de keten is in je certificaatdatabase als niet vertrouwd "
                                    "gemarkeerd.");
    case PdfSignerTrust::notForSigning:
      return start + QStringLiteral("dit certificaat is niet bedoeld om mee te ondertekenen.");
    // Both end at the general text about the issuer below the switch; confirmed has no reason of
    // its own to give.
    case PdfSignerTrust::untrustedIssuer:
    case PdfSignerTrust::confirmed:
      break;
  }
  return start + QStringLiteral("het certificaat komt niet van een vertrouwde uitgever.");
}

// The reason of the first signer that is not confirmed (a check still under
// way, then one to be made again, before any other reason).
QString unconfirmedText(const LockFacts& f) {
  // The outer loop runs over the states and the inner over the signatures, so state outranks
  // position. With signers that are expired, unavailable and checking, in that order, the first
  // pass already answers with the text for checking.
  for (const PdfSignerTrust pending : {PdfSignerTrust::checking, PdfSignerTrust::unavailable}) {
    for (const PdfSignatureInfo& s : f.signatures) {
      if (!s.trusted && s.trust == pending) return unconfirmedText(s.trust);
    }
  }
  for (const PdfSignatureInfo& s : f.signatures) {
    if (!s.trusted) return unconfirmedText(s.trust);
  }
  // Only reached when each signer is trusted or there are none; callers ask signersUnconfirmed()
  // first.
  return unconfirmedText(PdfSignerTrust::untrustedIssuer);
}

// The colour of signatures in place: valid, not valid, or valid from a
// signer nobody vouches for (neutral).
QString signedColor(const LockFacts& f) {
  // One broken signature among several colours the whole set "invalid", even if the others hold.
  if (f.signaturesInvalid()) return QStringLiteral("invalid");
  if (f.signersUnconfirmed()) return QStringLiteral("muted");
  return QStringLiteral("signed");
}

}  // namespace

// One signature that does not verify is enough. Once the signatures are removed this answers
// false, so the callers' texts about removal are not overruled by an old failure.
bool LockFacts::signaturesInvalid() const {
  if (!hasSignatures() || removed) return false;
  for (const PdfSignatureInfo& s : signatures) {
    if (!s.verified) return true;
  }
  return false;
}

// Excludes signaturesInvalid(), so the two are never true together and a text shows at most one of
// the warnings. Trust therefore only counts once every signature verifies.
bool LockFacts::signersUnconfirmed() const {
  if (!hasSignatures() || removed || signaturesInvalid()) return false;
  for (const PdfSignatureInfo& s : signatures) {
    if (!s.trusted) return true;
  }
  return false;
}

QString signedByLine(const std::vector<PdfSignatureInfo>& signatures) {
  const int n = static_cast<int>(signatures.size());
  QString first;
  // Takes the first signature that has a name, which need not be the first in the list. Signatures
  // without a name still count among the others: for no name, "An" and "Bo" the line reads
  // "Ondertekend door An en 2 anderen".
  for (const PdfSignatureInfo& s : signatures) {
    if (present(s.signer)) {
      first = text(s.signer);
      break;
    }
  }
  // Without any name only the number is told, and a single signature gets no number.
  if (first.isEmpty()) {
    if (n == 1) return QStringLiteral("Digitaal ondertekend");
    return QStringLiteral("Digitaal ondertekend (%1 handtekeningen)").arg(n);
  }
  QString line = QStringLiteral("Ondertekend door ") + first;
  if (n >= 2) {
    // arg() works on this literal alone, so a "%1" inside a signer's name stays as it is. With n =
    // 2 the count is 1 and the word is "ander"; from n = 3 on it is "anderen".
    line += QStringLiteral(" en %1 ").arg(n - 1) + (n - 1 == 1 ? QStringLiteral("ander") : QStringLiteral("anderen"));
  }
  return line;
}

// Any lock other than signOnly gets the text for a document that cannot be changed at all, so a
// call for an unlocked document would be answered wrongly.
QString lockedRefusal(PdfLock lock) {
  if (lock == PdfLock::signOnly) {
    return QStringLiteral("Dit document is vergrendeld: je kunt alleen nog een handtekening zetten.");
  }
  return QStringLiteral("Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.");
}

// The format's name is put into the sentence as given, so the caller must pass one that is not
// empty.
QString pdfaQuestionText(const QString& pdfa) {
  return QStringLiteral("Dit bestand is opgeslagen als ") + pdfa +
         QStringLiteral(", een formaat voor archivering. Daarom is het geopend als alleen-lezen, zodat je het niet "
                        "per ongeluk wijzigt.\n\nJe kunt het gewoon bewerken. Na opslaan voldoet het mogelijk niet "
                        "meer helemaal aan PDF/A. Wil je het origineel houden, kies dan Opslaan als.");
}

namespace {

// The banner of a document's locks alone.
QVariantMap bannerOfLocks(const LockFacts& f, bool narrow) {
  // All seven keys exist from the start, so a reader finds each of them in every state. An empty
  // kind means there is no banner, and lockBanner() relies on that.
  QVariantMap b{{QStringLiteral("kind"), QString()},         {QStringLiteral("text"), QString()},
                {QStringLiteral("icon"), QString()},         {QStringLiteral("color"), QString()},
                {QStringLiteral("unlockLabel"), QString()},  {QStringLiteral("restoreLabel"), QString()},
                {QStringLiteral("enableLabel"), QString()}};
  // Signatures come before PDF/A and PDF/A before a plain lock, and each branch returns. A signed
  // PDF/A file therefore gets the signature banner only.
  if (f.hasSignatures()) {
    const bool removed = f.signaturesRemoved();
    b[QStringLiteral("kind")] = QStringLiteral("signature");
    b[QStringLiteral("color")] = removed ? QStringLiteral("removed") : signedColor(f);
    b[QStringLiteral("icon")] = removed                   ? QStringLiteral("lock_open")
                                : f.signaturesInvalid()  ? QStringLiteral("gpp_bad")
                                : f.signersUnconfirmed() ? QStringLiteral("gpp_maybe")
                                                         : QStringLiteral("lock");
    QString t;
    // Removal is tested before validity. Unsaved changes then choose between a warning about
    // saving and the plain notice that editing is possible.
    if (removed && f.dirty) {
      t = QStringLiteral("Je bewerkt een ondertekend document. Bij opslaan is het niet meer ondertekend. Wil je het "
                         "origineel houden? Kies Opslaan als, of sluit zonder opslaan.");
    } else if (removed) {
      t = QStringLiteral("Handtekening eraf gehaald: je kunt nu bewerken. Bij opslaan is het document niet meer "
                         "ondertekend.");
    } else if (f.signaturesInvalid()) {
      t = invalidText(f) + QStringLiteral(" ");
    } else if (f.signersUnconfirmed()) {
      t = unconfirmedText(f) + QStringLiteral(" ");
    } else {
      t = signedByLine(verifiedOnes(f.signatures));
      // A date is added only for a single signature; with several, one date would not say whose it
      // is. The literal kUnknownDate is skipped, as "op onbekend" would make no sense.
      if (f.signatures.size() == 1 && present(f.signatures.front().date) &&
          *f.signatures.front().date != kUnknownDate) {
        t += QStringLiteral(" op ") + text(f.signatures.front().date);
      }
      t += QStringLiteral(". ");
    }
    // The three texts for signatures still in place end in a space because one of these two
    // sentences follows each of them. The removal texts are complete by themselves.
    if (!removed) {
      t += f.canRemoveSignatures ? QStringLiteral("Om te bewerken moet de handtekening eraf.")
                                 : QStringLiteral("Verzegeld: het kan niet meer worden gewijzigd.");
    }
    b[QStringLiteral("text")] = t;
    // The label stays empty for a sealed document, matching the "Verzegeld" sentence chosen above.
    if (!removed && f.canRemoveSignatures) {
      b[QStringLiteral("unlockLabel")] = narrow ? QStringLiteral("Bewerken") : QStringLiteral("Ontgrendelen en bewerken");
    }
    // Depends on its own flag and not on the removal state tested above.
    if (f.canRestoreSignatures) {
      b[QStringLiteral("restoreLabel")] =
          narrow ? QStringLiteral("Terugzetten") : QStringLiteral("Handtekening terugzetten");
    }
    return b;
  }
  if (f.pdfaReadOnly) {
    b[QStringLiteral("kind")] = QStringLiteral("pdfa");
    b[QStringLiteral("color")] = QStringLiteral("info");
    b[QStringLiteral("icon")] = QStringLiteral("info");
    b[QStringLiteral("text")] =
        narrow ? QStringLiteral("PDF/A-bestand: geopend als alleen-lezen.")
               : QStringLiteral("Dit is een ") + f.pdfa +
                     QStringLiteral("-bestand (een archiefformaat) en is geopend als alleen-lezen, zodat je het niet "
                                    "per ongeluk wijzigt.");
    b[QStringLiteral("enableLabel")] = narrow ? QStringLiteral("Bewerken") : QStringLiteral("Bewerken inschakelen");
    return b;
  }
  // An editable document without signatures leaves with an empty kind; every lock text below is
  // for one that cannot be edited.
  if (f.canEdit) return b;
  b[QStringLiteral("kind")] = QStringLiteral("lock");
  b[QStringLiteral("color")] = QStringLiteral("muted");
  if (f.lock == PdfLock::signOnly) {
    b[QStringLiteral("icon")] = QStringLiteral("draw");
    b[QStringLiteral("text")] =
        QStringLiteral("Vergrendeld: je kunt alleen een handtekening zetten. Bewerken en opmerkingen kunnen niet.");
  } else {
    b[QStringLiteral("icon")] = QStringLiteral("lock");
    b[QStringLiteral("text")] = QStringLiteral("Ondertekend en vergrendeld: dit document kan niet meer worden gewijzigd.");
  }
  return b;
}

}  // namespace

// Adds the notice about left-out form fields to whatever bannerOfLocks() chose. With no banner
// yet, the notice becomes one of kind "form"; otherwise it is appended and the existing kind,
// icon, colour and labels stay, so a lock is not hidden by it.
QVariantMap lockBanner(const LockFacts& f, bool narrow) {
  QVariantMap b = bannerOfLocks(f, narrow);
  if (!f.formLeftOut) return b;
  // Pages drawn without their form would otherwise look as if the fields
  // were empty or gone.
  const QString leftOut = QStringLiteral(
      "De formuliervelden van dit document worden niet getoond: de veldenboom is te groot of verwijst naar zichzelf.");
  if (b[QStringLiteral("kind")].toString().isEmpty()) {
    b[QStringLiteral("kind")] = QStringLiteral("form");
    b[QStringLiteral("color")] = QStringLiteral("info");
    b[QStringLiteral("icon")] = QStringLiteral("info");
    b[QStringLiteral("text")] = leftOut;
  } else {
    // Trimming first leaves exactly one space between the two sentences.
    b[QStringLiteral("text")] = b[QStringLiteral("text")].toString().trimmed() + QStringLiteral(" ") + leftOut;
  }
  return b;
}

QVariantMap signatureChip(const LockFacts& f) {
  // Only "shown" is present here, so a reader must test it before using the other keys.
  if (!f.hasSignatures()) return {{QStringLiteral("shown"), false}};
  // Needs no test for removal, since signaturesInvalid() already answers false then.
  if (f.signaturesInvalid()) {
    return {
        {QStringLiteral("shown"), true},
        {QStringLiteral("icon"), QStringLiteral("gpp_bad")},
        {QStringLiteral("color"), QStringLiteral("invalid")},
        {QStringLiteral("label"), QStringLiteral("Handtekening ongeldig")},
        {QStringLiteral("tooltip"), QStringLiteral("Het document is na het ondertekenen gewijzigd, of de handtekening "
                                                   "klopt niet. Klik voor details.")},
    };
  }
  const bool removed = f.signaturesRemoved();
  if (!removed && f.signersUnconfirmed()) {
    // Signed and locked all the same; only the signer's name is not vouched for.
    return {
        {QStringLiteral("shown"), true},
        {QStringLiteral("icon"), QStringLiteral("gpp_maybe")},
        {QStringLiteral("color"), QStringLiteral("muted")},
        {QStringLiteral("label"), QStringLiteral("Ondertekend")},
        {QStringLiteral("tooltip"), unconfirmedText(f) + QStringLiteral(" Klik voor details.")},
    };
  }
  // Covers the two states left over, removed and in order, so each value below chooses on removed
  // alone.
  return {
      {QStringLiteral("shown"), true},
      {QStringLiteral("icon"), removed ? QStringLiteral("lock_open") : QStringLiteral("verified_user")},
      {QStringLiteral("color"), removed ? QStringLiteral("removed") : QStringLiteral("signed")},
      {QStringLiteral("label"), removed ? QStringLiteral("Handtekening eraf") : QStringLiteral("Ondertekend")},
      {QStringLiteral("tooltip"),
       removed ? QStringLiteral("De handtekening gaat eraf bij opslaan. Klik voor details.")
               : signedByLine(verifiedOnes(f.signatures)) + QStringLiteral(". Klik voor details.")},
  };
}

// Builds the dialog with one row per signature, in document order. The editing flag changes only
// the wording and the icon: the title becomes a question, the dismiss label "Annuleren" and the
// icon an open lock. It does not decide which action is offered.
QVariantMap signatureDialog(const LockFacts& f, bool editing) {
  const bool removed = f.signaturesRemoved();
  const QString tone = removed ? QStringLiteral("removed") : signedColor(f);
  QVariantList rows;
  for (const PdfSignatureInfo& s : f.signatures) {
    // A crossed-out shield for a removed or broken signature, a question for
    // a signer nobody vouches for, the check for a confirmed one.
    const bool confirmed = s.verified && s.trusted;
    // A signature that holds but whose signer is not confirmed is "muted" even when another one
    // makes the overall tone "invalid"; other rows take the tone. After removal every row has the
    // "removed" tone and the crossed-out shield, while "verified" still tells the result of the
    // check.
    rows.append(QVariantMap{
        {QStringLiteral("signer"), present(s.signer) ? text(s.signer) : QStringLiteral("Onbekende ondertekenaar")},
        {QStringLiteral("date"), present(s.date) ? text(s.date) : QString()},
        {QStringLiteral("reason"), present(s.reason) ? QStringLiteral("Reden: ") + text(s.reason) : QString()},
        {QStringLiteral("verified"), s.verified},
        {QStringLiteral("icon"), removed || !s.verified ? QStringLiteral("gpp_bad")
                                 : confirmed           ? QStringLiteral("verified_user")
                                                       : QStringLiteral("gpp_maybe")},
        {QStringLiteral("color"), !removed && s.verified && !confirmed ? QStringLiteral("muted") : tone},
    });
  }
  QString title;
  QString body;
  QString dismiss = QStringLiteral("Sluiten");
  // Stays empty when there is nothing to unlock or restore, leaving just the dismiss label.
  QString action;
  QString actionLabel;
  if (removed) {
    title = QStringLiteral("Handtekening eraf gehaald");
    body = QStringLiteral("Je kunt dit document bewerken. Bij opslaan gaat de digitale handtekening eruit: het "
                          "document is daarna niet meer ondertekend.");
    // The advice to use Opslaan als is given only when the signatures cannot be put back;
    // otherwise the restore action below is offered.
    if (!f.canRestoreSignatures) {
      body += QStringLiteral("\n\nWil je het ondertekende origineel houden? Kies Opslaan als, of sluit zonder opslaan.");
    }
  } else if (f.canRemoveSignatures) {
    title = editing ? QStringLiteral("Ondertekend document bewerken?") : QStringLiteral("Digitaal ondertekend");
    // For a signature that does not hold, its reason replaces the sentence that nothing has
    // changed since signing, which would be untrue. An unconfirmed signer keeps that sentence,
    // with the warning in front. The outer parentheses make the closing part about editing follow
    // in either case.
    body = (f.signaturesInvalid()
                ? invalidText(f)
                : (f.signersUnconfirmed() ? unconfirmedText(f) + QStringLiteral("\n\n") : QString()) +
                      QStringLiteral("Een digitale handtekening laat zien dat er sinds het ondertekenen niets is "
                                     "veranderd.")) +
           QStringLiteral(" Wil je het document toch wijzigen, dan moet de handtekening eraf. Na opslaan is het "
                          "document niet meer ondertekend.\n\nTip: met Opslaan als blijft het ondertekende origineel "
                          "bewaard.");
    dismiss = editing ? QStringLiteral("Annuleren") : QStringLiteral("Sluiten");
    action = QStringLiteral("unlock");
    actionLabel = QStringLiteral("Handtekening eraf en bewerken");
  } else {
    title = QStringLiteral("Ondertekend en verzegeld");
    body = QStringLiteral("Dit document is verzegeld en kan niet meer worden gewijzigd. Lezen en printen kan wel.");
    // At most one of these two lines applies, as signersUnconfirmed() is false when a signature
    // does not hold. The warning goes before the sealed text.
    if (f.signaturesInvalid()) body = invalidText(f) + QStringLiteral("\n\n") + body;
    if (f.signersUnconfirmed()) body = unconfirmedText(f) + QStringLiteral("\n\n") + body;
  }
  // Unlocking has precedence: if that action is already set, restoring is not offered even when it
  // is possible.
  if (action.isEmpty() && f.canRestoreSignatures) {
    action = QStringLiteral("restore");
    actionLabel = QStringLiteral("Handtekening terugzetten");
  }
  return {
      {QStringLiteral("title"), title},
      {QStringLiteral("text"), body},
      {QStringLiteral("icon"), removed || editing ? QStringLiteral("lock_open") : QStringLiteral("lock")},
      {QStringLiteral("color"), tone},
      {QStringLiteral("rowsRemoved"), removed},
      {QStringLiteral("rows"), rows},
      {QStringLiteral("dismissLabel"), dismiss},
      {QStringLiteral("action"), action},
      {QStringLiteral("actionLabel"), actionLabel},
  };
}

}  // namespace folvane::app
