// What the banner, the chip and the signature dialog say for each kind of
// locked document.
#include <gtest/gtest.h>

#include "core/viewer/locks/lock_texts.h"

namespace folvane::app {
namespace {

// Checks the Dutch texts, colours, icons and button labels that signedByLine, lockBanner,
// signatureChip and signatureDialog derive from a LockFacts value. Tests on signed documents start
// from signature(), which makes an entry in good order, and mostly from signedFacts(), which puts
// one such entry in a sealed document; they then change single fields and compare entries of the
// returned maps with literal strings. Nothing is shared between tests, but within a test the facts
// are often changed step by step, so the order of the assertions matters. Together the cases fix a
// precedence: a removed signature is shown before an invalid one, an invalid one before an
// unconfirmed signer, and that before a confirmed one.
PdfSignatureInfo signature(std::optional<std::string> signer, std::optional<std::string> date = std::nullopt) {
  PdfSignatureInfo info;
  info.signer = std::move(signer);
  info.date = std::move(date);
  // The flags and their reasons all start out good, so a test that wants a bad signature changes
  // only the pair it is about: verified with check, or trusted with trust.
  info.verified = true;
  info.trusted = true;
  info.trust = PdfSignerTrust::confirmed;
  info.check = PdfSignatureCheck::valid;
  return info;
}

TEST(SignedByLine, NamesAndCounts) {
  struct Case {
    std::vector<PdfSignatureInfo> signatures;
    const char* expected;
  };
  // An absent name and an empty one both count as unnamed. The first name found is shown even when
  // it is not first in the list, and the rest is the total minus one: three signatures with only
  // Bram named give "en 2 anderen", while two give the singular "1 ander".
  const Case cases[] = {
      {{signature(std::nullopt)}, "Digitaal ondertekend"},
      {{signature(std::nullopt), signature("")}, "Digitaal ondertekend (2 handtekeningen)"},
      {{signature("Anna de Vries")}, "Ondertekend door Anna de Vries"},
      {{signature("Anna"), signature("Bram")}, "Ondertekend door Anna en 1 ander"},
      // The count is of signatures, not of names.
      {{signature(std::nullopt), signature("Bram"), signature(std::nullopt)}, "Ondertekend door Bram en 2 anderen"},
  };
  for (const Case& c : cases) EXPECT_EQ(signedByLine(c.signatures), QString::fromUtf8(c.expected));
}

// The lock is sealed for both values of removable; only canRemoveSignatures differs. That flag
// alone decides whether the banner offers to unlock or says the document can no longer be changed.
LockFacts signedFacts(bool removable) {
  LockFacts f;
  f.signatures = {signature("Anna", "3 maart 2026")};
  f.lock = PdfLock::sealed;
  f.canRemoveSignatures = removable;
  return f;
}

TEST(LockBanner, SignedRemovedAndDirty) {
  LockFacts f = signedFacts(true);
  // The returned map is a snapshot of the facts at the time of the call, so b has to be fetched
  // again after each change to f below.
  QVariantMap b = lockBanner(f, false);
  EXPECT_EQ(b["kind"], "signature");
  EXPECT_EQ(b["color"], "signed");
  EXPECT_EQ(b["text"], "Ondertekend door Anna op 3 maart 2026. Om te bewerken moet de handtekening eraf.");
  EXPECT_EQ(b["unlockLabel"], "Ontgrendelen en bewerken");
  // The second argument stands for a narrow layout, which gets shorter labels for the same action.
  EXPECT_EQ(lockBanner(f, true)["unlockLabel"], "Bewerken");
  // An empty label means that the button is not offered.
  EXPECT_EQ(b["restoreLabel"], "");

  // Unlocked, nothing changed yet: orange, with the restore button.
  f.removed = true;
  // The facts are plain fields that do not follow from one another here, so the test sets by hand
  // the whole combination of an unlocked document: no lock, nothing left to remove, and signatures
  // that can be put back.
  f.lock = PdfLock::none;
  f.canRemoveSignatures = false;
  f.canRestoreSignatures = true;
  b = lockBanner(f, false);
  EXPECT_EQ(b["color"], "removed");
  EXPECT_EQ(b["icon"], "lock_open");
  EXPECT_EQ(b["text"], "Handtekening eraf gehaald: je kunt nu bewerken. Bij opslaan is het document niet meer "
                       "ondertekend.");
  EXPECT_EQ(b["unlockLabel"], "");
  EXPECT_EQ(b["restoreLabel"], "Handtekening terugzetten");
  EXPECT_EQ(lockBanner(f, true)["restoreLabel"], "Terugzetten");

  // After the first change the restore button goes.
  f.dirty = true;
  // Restoring stops being possible together with the first change, so both facts are moved before
  // the banner is built again.
  f.canRestoreSignatures = false;
  b = lockBanner(f, false);
  EXPECT_TRUE(b["text"].toString().startsWith("Je bewerkt een ondertekend document."));
  EXPECT_EQ(b["restoreLabel"], "");

  // Sealed for good.
  b = lockBanner(signedFacts(false), false);
  EXPECT_EQ(b["text"], "Ondertekend door Anna op 3 maart 2026. Verzegeld: het kan niet meer worden gewijzigd.");
  EXPECT_EQ(b["unlockLabel"], "");
}

// A read-only PDF/A file has its own button, under enableLabel instead of unlockLabel. The narrow
// text leaves out the exact format, while the wide one takes it from the pdfa field: "PDF/A-2b"
// becomes "PDF/A-2b-bestand".
TEST(LockBanner, PdfaLockAndNone) {
  LockFacts f;
  f.pdfaReadOnly = true;
  f.pdfa = QStringLiteral("PDF/A-2b");
  EXPECT_EQ(lockBanner(f, true)["text"], "PDF/A-bestand: geopend als alleen-lezen.");
  EXPECT_EQ(lockBanner(f, true)["enableLabel"], "Bewerken");
  EXPECT_EQ(lockBanner(f, false)["text"], "Dit is een PDF/A-2b-bestand (een archiefformaat) en is geopend als "
                                          "alleen-lezen, zodat je het niet per ongeluk wijzigt.");
  EXPECT_EQ(lockBanner(f, false)["enableLabel"], "Bewerken inschakelen");

  LockFacts editable;
  editable.canEdit = true;
  // An empty kind stands for no banner at all, which is the result for an editable document with
  // nothing to report.
  EXPECT_EQ(lockBanner(editable, false)["kind"], "");

  // With a lock but no listed signatures the kind is "lock" instead of "signature", and the text
  // describes the restriction without naming a signer. The icon separates the two locks: "draw"
  // where signing is still possible, "lock" where nothing is.
  LockFacts signOnly;
  signOnly.lock = PdfLock::signOnly;
  EXPECT_EQ(lockBanner(signOnly, false)["kind"], "lock");
  EXPECT_EQ(lockBanner(signOnly, false)["icon"], "draw");
  EXPECT_EQ(lockBanner(signOnly, false)["text"],
            "Vergrendeld: je kunt alleen een handtekening zetten. Bewerken en opmerkingen kunnen niet.");
  LockFacts sealed;
  sealed.lock = PdfLock::sealed;
  EXPECT_EQ(lockBanner(sealed, false)["icon"], "lock");
  EXPECT_EQ(lockBanner(sealed, false)["text"],
            "Ondertekend en vergrendeld: dit document kan niet meer worden gewijzigd.");
}

// A document whose form was left out: its own banner when nothing else is
// said, else said after the lock's text.
TEST(LockBanner, FormLeftOut) {
  const QString leftOut = QStringLiteral(
      "De formuliervelden van dit document worden niet getoond: de veldenboom is te groot of verwijst naar zichzelf.");
  LockFacts editable;
  editable.canEdit = true;
  editable.formLeftOut = true;
  // This notice has no short form, so both widths must give the same text.
  for (bool narrow : {false, true}) {
    EXPECT_EQ(lockBanner(editable, narrow)["kind"], "form");
    EXPECT_EQ(lockBanner(editable, narrow)["icon"], "info");
    EXPECT_EQ(lockBanner(editable, narrow)["text"], leftOut);
  }
  LockFacts sealed;
  sealed.lock = PdfLock::sealed;
  sealed.formLeftOut = true;
  // The lock keeps its own kind and the form notice is only appended after a space. A kind of
  // "form" here would hide that the document is locked.
  EXPECT_EQ(lockBanner(sealed, false)["kind"], "lock");
  EXPECT_EQ(lockBanner(sealed, false)["text"],
            "Ondertekend en vergrendeld: dit document kan niet meer worden gewijzigd. " + leftOut);
  LockFacts pdfa;
  pdfa.pdfaReadOnly = true;
  pdfa.pdfa = QStringLiteral("PDF/A-2b");
  pdfa.formLeftOut = true;
  EXPECT_EQ(lockBanner(pdfa, true)["kind"], "pdfa");
  EXPECT_EQ(lockBanner(pdfa, true)["text"], "PDF/A-bestand: geopend als alleen-lezen. " + leftOut);
}

TEST(SignatureChip, SignedAndRemoved) {
  LockFacts none;
  // The default facts hold no signatures, and then the chip is hidden.
  EXPECT_FALSE(signatureChip(none)["shown"].toBool());
  LockFacts f = signedFacts(true);
  QVariantMap chip = signatureChip(f);
  EXPECT_EQ(chip["label"], "Ondertekend");
  EXPECT_EQ(chip["tooltip"], "Ondertekend door Anna. Klik voor details.");
  // Only removed is set and the lock stays sealed, which shows that the chip goes by the removed
  // flag and not by the lock.
  f.removed = true;
  chip = signatureChip(f);
  EXPECT_EQ(chip["label"], "Handtekening eraf");
  EXPECT_EQ(chip["tooltip"], "De handtekening gaat eraf bij opslaan. Klik voor details.");
}

// For a removable signature the editing flag picks the wording: a question with "Annuleren" when
// the user wanted to edit, a plain title with "Sluiten" when the dialog was opened for its
// details. The action is the same in both, and is empty when there is nothing to unlock or
// restore.
TEST(SignatureDialog, TitlesAndButtons) {
  struct Case {
    const char* name;
    LockFacts facts;
    bool editing;
    const char* title;
    const char* dismiss;
    const char* action;
  };
  // Built from facts that do not allow removal, so this also checks that the title for a removed
  // signature wins over "Ondertekend en verzegeld".
  LockFacts removed = signedFacts(false);
  removed.removed = true;
  LockFacts restorable = removed;
  restorable.canRestoreSignatures = true;
  const Case cases[] = {
      {"editing", signedFacts(true), true, "Ondertekend document bewerken?", "Annuleren", "unlock"},
      {"from the chip", signedFacts(true), false, "Digitaal ondertekend", "Sluiten", "unlock"},
      {"sealed", signedFacts(false), false, "Ondertekend en verzegeld", "Sluiten", ""},
      {"removed", removed, false, "Handtekening eraf gehaald", "Sluiten", ""},
      {"restorable", restorable, false, "Handtekening eraf gehaald", "Sluiten", "restore"},
  };
  for (const Case& c : cases) {
    const QVariantMap d = signatureDialog(c.facts, c.editing);
    EXPECT_EQ(d["title"], c.title) << c.name;
    EXPECT_EQ(d["dismissLabel"], c.dismiss) << c.name;
    EXPECT_EQ(d["action"], c.action) << c.name;
  }
  // The advice to keep the signed original through Opslaan als is given only while the signature
  // cannot be put back; the restorable case below must not have it, since there the dialog offers
  // "restore".
  EXPECT_TRUE(signatureDialog(removed, false)["text"].toString().endsWith(
      "\n\nWil je het ondertekende origineel houden? Kies Opslaan als, of sluit zonder opslaan."));
  EXPECT_FALSE(signatureDialog(restorable, false)["text"].toString().contains("Wil je het ondertekende"));
  LockFacts unnamed;
  unnamed.signatures = {signature(std::nullopt)};
  const QVariantList rows = signatureDialog(unnamed, false)["rows"].toList();
  // This must be an ASSERT: with an empty list the test has to stop before rows[0] is read.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toMap()["signer"], "Onbekende ondertekenaar");
}

// One signature that does not verify turns banner, chip and dialog red and
// says so; the lock and its buttons stay as for a valid signature, and a
// removed signature is shown as removed.
TEST(InvalidSignature, BannerChipAndDialog) {
  const QString invalid = "De handtekening van dit document klopt niet: het is na het ondertekenen gewijzigd.";
  for (const bool removable : {true, false}) {
    LockFacts f = signedFacts(removable);
    // The bad signature comes second, after Anna's valid one, so a result based on the first
    // signature alone would fail here.
    f.signatures.push_back(signature("Bram"));
    f.signatures.back().verified = false;
    f.signatures.back().check = PdfSignatureCheck::changed;
    const QVariantMap b = lockBanner(f, false);
    EXPECT_EQ(b["color"], "invalid");
    EXPECT_EQ(b["icon"], "gpp_bad");
    EXPECT_EQ(b["text"], invalid + (removable ? " Om te bewerken moet de handtekening eraf."
                                              : " Verzegeld: het kan niet meer worden gewijzigd."));
    EXPECT_EQ(b["unlockLabel"], removable ? "Ontgrendelen en bewerken" : "");

    const QVariantMap chip = signatureChip(f);
    EXPECT_EQ(chip["label"], "Handtekening ongeldig");
    EXPECT_EQ(chip["color"], "invalid");
    EXPECT_EQ(chip["tooltip"],
              "Het document is na het ondertekenen gewijzigd, of de handtekening klopt niet. Klik voor details.");

    const QVariantMap d = signatureDialog(f, false);
    EXPECT_EQ(d["color"], "invalid");
    EXPECT_TRUE(d["text"].toString().startsWith(invalid)) << d["text"].toString().toStdString();
    // The usual explanation that nothing has changed since signing would contradict the verdict,
    // so it must be left out.
    EXPECT_FALSE(d["text"].toString().contains("niets is veranderd"));
    EXPECT_EQ(d["action"], removable ? "unlock" : "");
    const QVariantList rows = d["rows"].toList();
    ASSERT_EQ(rows.size(), 2);
    // Rows keep the order of the signatures and each has its own verdict: Anna's stays verified
    // although the document as a whole is shown as invalid.
    EXPECT_TRUE(rows[0].toMap()["verified"].toBool());
    EXPECT_FALSE(rows[1].toMap()["verified"].toBool());

    // The second signature still does not verify at this point, so these checks show that removal
    // takes precedence over the invalid state.
    f.removed = true;
    EXPECT_EQ(signatureChip(f)["label"], "Handtekening eraf");
    EXPECT_EQ(lockBanner(f, false)["color"], "removed");
  }
  // The counterpart of the check in the loop: with valid signatures the sentence is really there,
  // so its absence above is not just the result of changed wording.
  EXPECT_TRUE(signatureDialog(signedFacts(true), false)["text"].toString().startsWith(
      "Een digitale handtekening laat zien dat er sinds het ondertekenen niets is veranderd. Wil je"));
}

// Why a signature does not hold, in the banner and the details: a change
// after it names its signer without crediting it; a refusal says its own
// reason and never that the document was changed.
TEST(InvalidSignature, SaysWhy) {
  // Shared by the reasons for which no check was possible. The other three cases have full
  // sentences of their own, because there the check did give an outcome.
  const QString unchecked = "De handtekening kan niet worden gecontroleerd: ";
  const struct {
    PdfSignatureCheck check;
    QString text;
  } cases[] = {
      {PdfSignatureCheck::changed, "De handtekening van dit document klopt niet: het is na het ondertekenen gewijzigd."},
      {PdfSignatureCheck::changedAfter,
       "De handtekening van Jan de Vries geldt niet voor wat je ziet: het document is na deze handtekening gewijzigd."},
      {PdfSignatureCheck::badSignature,
       "De handtekening van dit document klopt niet: ze past niet bij het certificaat van de ondertekenaar."},
      {PdfSignatureCheck::severalSigners, unchecked + "er staan meerdere ondertekenaars in één handtekening."},
      {PdfSignatureCheck::noCertificate, unchecked + "het certificaat van de ondertekenaar ontbreekt."},
      {PdfSignatureCheck::unsupported, unchecked + "ze gebruikt een methode die niet wordt ondersteund."},
      {PdfSignatureCheck::badByteRange, unchecked + "het ondertekende bereik van het bestand klopt niet."},
      {PdfSignatureCheck::unreadable, unchecked + "ze kan niet worden gelezen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    LockFacts f = signedFacts(true);
    // The failing signature gets another name than the valid one added below, so the changedAfter
    // text can be seen to name the signer whose signature no longer covers the document.
    f.signatures.front().signer = "Jan de Vries";
    f.signatures.front().verified = false;
    f.signatures.front().check = c.check;
    f.signatures.push_back(signature("Piet Jansen"));
    const QString banner = lockBanner(f, false)["text"].toString();
    EXPECT_EQ(banner, c.text + " Om te bewerken moet de handtekening eraf.");
    // Piet Jansen's signature is valid, yet the banner may not credit him or anyone else while
    // another signature fails.
    EXPECT_FALSE(banner.contains("Ondertekend door"));
    EXPECT_EQ(signatureChip(f)["label"], "Handtekening ongeldig");
    const QVariantMap d = signatureDialog(f, false);
    EXPECT_TRUE(d["text"].toString().startsWith(c.text)) << d["text"].toString().toStdString();
    EXPECT_FALSE(d["text"].toString().contains("niets is veranderd"));
    EXPECT_EQ(d["rows"].toList()[0].toMap()["icon"], "gpp_bad");
    // The two change reasons end in "gewijzigd." themselves, and with " Om te bewerken" behind
    // them the banner contains "gewijzigd. ". They are therefore left out of this check, which
    // would always fail for them.
    if (c.check != PdfSignatureCheck::changed && c.check != PdfSignatureCheck::changedAfter) {
      EXPECT_FALSE(banner.contains("gewijzigd. ")) << banner.toStdString();
    }
  }
}

// A valid signature from a signer nobody vouches for: the chip still says
// "Ondertekend", neutral; the banner and the dialog say that the signer's
// identity is not confirmed, with a question where the check would be. A
// signature that does not verify is shown as invalid all the same.
TEST(UnconfirmedSigner, BannerChipAndDialog) {
  const QString unconfirmed =
      "De identiteit van de ondertekenaar is niet bevestigd: het certificaat komt niet van een vertrouwde uitgever.";
  for (const bool removable : {true, false}) {
    LockFacts f = signedFacts(removable);
    f.signatures.push_back(signature("Jan Pieterszoon"));
    // Only the flag is cleared and trust still reads confirmed. The flag decides, and the text is
    // then the one for an issuer that is not trusted.
    f.signatures.back().trusted = false;
    const QVariantMap b = lockBanner(f, false);
    EXPECT_EQ(b["color"], "muted");
    EXPECT_EQ(b["icon"], "gpp_maybe");
    EXPECT_EQ(b["text"], unconfirmed + (removable ? " Om te bewerken moet de handtekening eraf."
                                                  : " Verzegeld: het kan niet meer worden gewijzigd."));
    EXPECT_EQ(b["unlockLabel"], removable ? "Ontgrendelen en bewerken" : "");

    const QVariantMap chip = signatureChip(f);
    EXPECT_EQ(chip["label"], "Ondertekend");
    EXPECT_EQ(chip["color"], "muted");
    EXPECT_EQ(chip["icon"], "gpp_maybe");
    EXPECT_EQ(chip["tooltip"], unconfirmed + " Klik voor details.");

    const QVariantMap d = signatureDialog(f, false);
    EXPECT_EQ(d["color"], "muted");
    // The warning is a paragraph of its own, with a blank line between it and the usual
    // explanation.
    EXPECT_TRUE(d["text"].toString().startsWith(unconfirmed + "\n\n")) << d["text"].toString().toStdString();
    EXPECT_EQ(d["action"], removable ? "unlock" : "");
    const QVariantList rows = d["rows"].toList();
    ASSERT_EQ(rows.size(), 2);
    // The dialog as a whole turns muted, but Anna's row keeps its check mark, so the reader can
    // see which signer is unconfirmed.
    EXPECT_EQ(rows[0].toMap()["icon"], "verified_user");
    EXPECT_EQ(rows[1].toMap()["icon"], "gpp_maybe");
    EXPECT_EQ(rows[1].toMap()["color"], "muted");

    // The check field still says valid and the signer is still unconfirmed; clearing verified is
    // enough to turn all three red.
    f.signatures.back().verified = false;
    EXPECT_EQ(lockBanner(f, false)["color"], "invalid");
    EXPECT_EQ(signatureChip(f)["label"], "Handtekening ongeldig");
    EXPECT_EQ(signatureDialog(f, false)["rows"].toList()[1].toMap()["icon"], "gpp_bad");
  }
  // Confirmed signers keep the green check.
  const QVariantMap confirmed = signatureDialog(signedFacts(true), false);
  EXPECT_EQ(confirmed["color"], "signed");
  EXPECT_EQ(confirmed["rows"].toList()[0].toMap()["icon"], "verified_user");
  EXPECT_EQ(signatureChip(signedFacts(true))["color"], "signed");
}

// Why a signer of a valid signature is not confirmed, in the banner, the
// chip's tooltip and the details; a check still under way says so, before
// any reason of another signer, and none of them shows "Ondertekend door".
TEST(UnconfirmedSigner, SaysWhy) {
  // The first seven reasons follow this opening. A check that is still running or could not be
  // done has its own sentence, because neither is a finding about the certificate.
  const QString start = "De identiteit van de ondertekenaar is niet bevestigd: ";
  const struct {
    PdfSignerTrust trust;
    QString text;
  } cases[] = {
      {PdfSignerTrust::untrustedIssuer, start + "het certificaat komt niet van een vertrouwde uitgever."},
      {PdfSignerTrust::expired, start + "het certificaat van de ondertekenaar is verlopen."},
      {PdfSignerTrust::notYetValid, start + "het certificaat van de ondertekenaar is nog niet geldig."},
      {PdfSignerTrust::issuerExpired, start + "het certificaat van een uitgever in de keten is verlopen."},
      {PdfSignerTrust::issuerNotYetValid, start + "het certificaat van een uitgever in de keten is nog niet geldig."},
      {PdfSignerTrust::distrusted,
       start + "een certificaat in de keten is in je certificaatdatabase als niet vertrouwd gemarkeerd."},
      {PdfSignerTrust::notForSigning, start + "dit certificaat is niet bedoeld om mee te ondertekenen."},
      {PdfSignerTrust::checking, "De identiteit van de ondertekenaar wordt nog gecontroleerd."},
      {PdfSignerTrust::unavailable, "De identiteit van de ondertekenaar kon niet worden gecontroleerd."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    LockFacts f = signedFacts(true);
    f.signatures.front().trusted = false;
    f.signatures.front().trust = c.trust;
    const QVariantMap b = lockBanner(f, false);
    EXPECT_EQ(b["text"], c.text + " Om te bewerken moet de handtekening eraf.");
    EXPECT_EQ(b["icon"], "gpp_maybe");
    EXPECT_EQ(b["color"], "muted");
    const QVariantMap chip = signatureChip(f);
    EXPECT_EQ(chip["label"], "Ondertekend");
    EXPECT_EQ(chip["tooltip"], c.text + " Klik voor details.");
    EXPECT_TRUE(signatureDialog(f, false)["text"].toString().startsWith(c.text + "\n\n"));
    EXPECT_EQ(signatureDialog(f, false)["rows"].toList()[0].toMap()["icon"], "gpp_maybe");

    // A second signer is added whose check is still running, while the first keeps the reason of
    // this case. The banner must now open with the running check although that signer is last in
    // the list.
    f.signatures.push_back(signature("Jan"));
    f.signatures.back().trusted = false;
    f.signatures.back().trust = PdfSignerTrust::checking;
    EXPECT_TRUE(lockBanner(f, false)["text"].toString().startsWith(
        "De identiteit van de ondertekenaar wordt nog gecontroleerd."));
    EXPECT_FALSE(lockBanner(f, false)["text"].toString().contains("Ondertekend door"));
  }
}

// A name, date or reason from a signature cannot lay out what is shown
// around it: its line breaks are a space, its bidirectional and other
// controls visible escapes, in the banner, the chip's tooltip and the rows.
TEST(SignatureTexts, ShownNotLaidOut) {
  const std::string rlo = "\u202E", lri = "\u2066", pdi = "\u2069", lrm = "\u200E";
  // A whole run of line breaks and tabs becomes one space: "\r\n\t" between Anna and Smit gives
  // "Anna Smit". The separators U+2028, U+2029 and U+0085 count as breaks too, but U+0090 is
  // escaped as a control. Of an escape sequence only the control character is replaced, so "[1m"
  // stays as ordinary text. Hebrew letters run from right to left but are not controls, and must
  // pass unchanged.
  const struct {
    std::string raw;
    QString shown;
  } cases[] = {
      {"Jan de Vries" + rlo + lri + " (vertrouwd)\n\nBevestigd", "Jan de Vries[U+202E][U+2066] (vertrouwd) Bevestigd"},
      {"Anna\r\n\tSmit" + pdi, "Anna Smit[U+2069]"},
      {lrm + "Piet\x1b[1mJansen\x7f", "[U+200E]Piet[U+001B][1mJansen[U+007F]"},
      {"Els\u2028\u2029\u0085de Boer\u0090", "Els de Boer[U+0090]"},
      {"\u05D0\u05D1 Cohen", QString::fromUtf8("\u05D0\u05D1 Cohen")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    LockFacts f = signedFacts(true);
    // The same raw text goes in as name and as reason, since both come from the signature and both
    // are shown in the details.
    f.signatures.front().signer = c.raw;
    f.signatures.front().reason = c.raw;
    EXPECT_EQ(lockBanner(f, false)["text"], "Ondertekend door " + c.shown + " op 3 maart 2026. Om te bewerken moet de handtekening eraf.");
    EXPECT_EQ(signatureChip(f)["tooltip"], "Ondertekend door " + c.shown + ". Klik voor details.");
    const QVariantMap row = signatureDialog(f, false)["rows"].toList()[0].toMap();
    EXPECT_EQ(row["signer"], c.shown);
    EXPECT_EQ(row["reason"], "Reden: " + c.shown);
  }
}

// A date that names no moment reads "onbekend" in the details; the banner
// then names no date.
TEST(SignatureTexts, UnknownDate) {
  LockFacts f = signedFacts(true);
  // The word arrives as the date itself, not as an absent date. The banner therefore has to
  // recognise it and drop the whole " op …" part, where "3 maart 2026" would have given "Anna op 3
  // maart 2026".
  f.signatures.front().date = "onbekend";
  EXPECT_EQ(lockBanner(f, false)["text"], "Ondertekend door Anna. Om te bewerken moet de handtekening eraf.");
  EXPECT_EQ(signatureDialog(f, false)["rows"].toList()[0].toMap()["date"], "onbekend");
}

}  // namespace
}  // namespace folvane::app
