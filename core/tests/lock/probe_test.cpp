// The lock a document gets at open: the probe rule over what PDFium reports,
// on values and on files made here (plain, encrypted with each permission
// set, signed), and the registration that follows it.
#include <gtest/gtest.h>

#include "fixtures/pki.h"
#include "lock/lock_registry.h"
#include "lock/signature_list.h"
#include "pdf_fixtures.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

using test::Octets;

// Every one of the low 32 bits is set. The tables pair this word with revision -1, the value that
// stands for an unencrypted file.
constexpr unsigned long kAll = 0xFFFFFFFFul;
// The words a lock at save writes: /P -1068 and -1324 as 32-bit values.
constexpr unsigned long kSignOnlyWord = 0xFFFFFBD4ul;
// Differs from kSignOnlyWord in a single bit, 256 (0xBD4 against 0xAD4), the one that allows form
// filling. Bit 8, which allows changes, is clear in both words, so neither can come out as
// PdfLock::none.
constexpr unsigned long kSealedWord = 0xFFFFFAD4ul;

// The rule in order: a negative revision means unencrypted, and the permission word is then
// ignored. Otherwise bit 8 gives none, else bit 256 gives signOnly, else sealed. A signature count
// above zero lifts lock_level to sealed but leaves permission_level as it was: revision 6, word 8
// and three signatures give none and sealed.
TEST(ProbeRule, Values) {
  const struct {
    const char* what;
    int revision;
    unsigned long permissions;
    int signatures;
    PdfLock permission_level, lock_level;
    bool encrypted;
    // Unsigned, while the count that goes in is signed: an input of -1 must come out as 0 and must
    // not seal the document.
    u32 count;
  } cases[] = {
      {"unencrypted", -1, kAll, 0, PdfLock::none, PdfLock::none, false, 0},
      {"unencrypted ignores a bare permission word", -1, 0, 0, PdfLock::none, PdfLock::none, false, 0},
      {"revision 0 counts as encrypted", 0, 0, 0, PdfLock::sealed, PdfLock::sealed, true, 0},
      {"modify allowed", 6, 8, 0, PdfLock::none, PdfLock::none, true, 0},
      {"modify wins over missing form filling", 6, 8 | 4, 0, PdfLock::none, PdfLock::none, true, 0},
      {"form filling only", 6, 256, 0, PdfLock::signOnly, PdfLock::signOnly, true, 0},
      {"neither", 6, 4 | 16 | 512 | 2048, 0, PdfLock::sealed, PdfLock::sealed, true, 0},
      {"sign-only word written at save", 6, kSignOnlyWord, 0, PdfLock::signOnly, PdfLock::signOnly, true, 0},
      {"sealed word written at save", 6, kSealedWord, 0, PdfLock::sealed, PdfLock::sealed, true, 0},
      {"one signature seals an unencrypted file", -1, kAll, 1, PdfLock::none, PdfLock::sealed, false, 1},
      {"signatures seal whatever the permissions", 6, 8, 3, PdfLock::none, PdfLock::sealed, true, 3},
      {"negative signature count is none", -1, kAll, -1, PdfLock::none, PdfLock::none, false, 0},
  };
  for (const auto& c : cases) {
    const LockProbe p = probe_from(c.revision, c.permissions, c.signatures);
    EXPECT_TRUE(p.opened) << c.what;
    EXPECT_EQ(p.encrypted, c.encrypted) << c.what;
    EXPECT_EQ(p.permission_level, c.permission_level) << c.what;
    EXPECT_EQ(p.lock_level, c.lock_level) << c.what;
    EXPECT_EQ(p.signature_count, c.count) << c.what;
  }
  // A default probe is also what open_and_register returns for a file that does not open. Its
  // level is none, just as for an unlocked file, so only the opened flag tells the two apart.
  const LockProbe unread;
  EXPECT_FALSE(unread.opened);
  EXPECT_FALSE(unread.encrypted);
  EXPECT_EQ(unread.signature_count, 0u);
  EXPECT_EQ(unread.lock_level, PdfLock::none);
}

// A signed file: one signature field whose CMS container OpenSSL made over
// the byte range.
Octets signed_pdf() {
  auto key = test::pki::make_key("P-256");
  test::pki::CertRecipe recipe;
  recipe.subject = {test::pki::cn("Jan de Vries")};
  recipe.key = key.get();
  auto cert = test::pki::make_certificate(recipe);
  test::SignatureFieldRecipe field;
  // The lambda holds cert and key by reference, so the field must not outlive this function. Only
  // the finished octets leave it.
  field.sign = [&](const Octets& covered) { return test::pki::openssl_cms_sign(cert.get(), key.get(), {}, covered); };
  field.time = "D:20240305143007Z";
  return test::pdf_with_signature_fields({field});
}

Octets unsigned_pdf() { return test::pdf_with_signature_fields({}); }

// An open as the engine does it: probe, signature list, registration.
LockProbe open_and_register(u32 doc, const Octets& pdf) {
  const test::PdfiumReport r = test::pdfium_report(pdf);
  // Nothing is registered for a file that did not open, so its handle has no entry in either
  // registry.
  if (!r.opened) return {};
  const LockProbe probe = probe_from(r.revision, r.permissions, r.signature_count);
  register_opened(doc, probe, signature_list(r.signatures));
  return probe;
}

TEST(ProbeRule, GeneratedFiles) {
  const Octets plain = unsigned_pdf();
  const Octets signed_file = signed_pdf();
  // A recipe without a sign function leaves /Contents empty. Such a field still counts as one
  // signature and seals the document.
  Octets empty_contents_signature = test::pdf_with_signature_fields({test::SignatureFieldRecipe{}});
  const struct {
    const char* what;
    Octets pdf;
    bool opened, encrypted;
    u32 signatures;
    PdfLock permission_level, lock_level;
    bool removable;  // only read when there are signatures
  } cases[] = {
      {"unencrypted", plain, true, false, 0, PdfLock::none, PdfLock::none, false},
      {"encrypted, modify allowed", test::encrypted_copy(plain, true, true), true, true, 0, PdfLock::none,
       PdfLock::none, false},
      {"encrypted, form filling only", test::encrypted_copy(plain, false, true), true, true, 0, PdfLock::signOnly,
       PdfLock::signOnly, false},
      {"encrypted, neither", test::encrypted_copy(plain, false, false), true, true, 0, PdfLock::sealed,
       PdfLock::sealed, false},
      {"signed, unencrypted", signed_file, true, false, 1, PdfLock::none, PdfLock::sealed, true},
      {"signed, encrypted sign-only", test::encrypted_copy(signed_file, false, true), true, true, 1,
       PdfLock::signOnly, PdfLock::sealed, false},
      {"signed, encrypted allowing changes", test::encrypted_copy(signed_file, true, true), true, true, 1,
       PdfLock::none, PdfLock::sealed, false},
      {"signature with empty /Contents", empty_contents_signature, true, false, 1, PdfLock::none, PdfLock::sealed,
       true},
      {"not a PDF", Octets{'%', 'P', 'D', 'F'}, false, false, 0, PdfLock::none, PdfLock::none, false},
  };
  // Each case gets a handle of its own, from 101 up, so that an entry left by one case cannot
  // satisfy the checks of the next.
  u32 doc = 100;
  for (const auto& c : cases) {
    ++doc;
    const LockProbe p = open_and_register(doc, c.pdf);
    EXPECT_EQ(p.opened, c.opened) << c.what;
    EXPECT_EQ(p.encrypted, c.encrypted) << c.what;
    EXPECT_EQ(p.signature_count, c.signatures) << c.what;
    EXPECT_EQ(p.permission_level, c.permission_level) << c.what;
    EXPECT_EQ(p.lock_level, c.lock_level) << c.what;
    // Without a registration there is no entry to compare, so the probe checks above are all that
    // applies to this case.
    if (!c.opened) continue;
    EXPECT_EQ(lock_level(doc), c.lock_level) << c.what;
    const PdfSignatureState state = signature_state(doc);
    EXPECT_EQ(state.signatures.size(), c.signatures) << c.what;
    // Encryption decides this, not the permission level: the signed file encrypted with changes
    // allowed has permission level none and still is not removable. Without signatures the answer
    // is false whatever the table says.
    EXPECT_EQ(state.removable, c.signatures > 0 && c.removable) << c.what;
    EXPECT_FALSE(state.removed) << c.what;
  }
}

// The permission words qpdf writes for the two lock levels are the ones a
// lock at save writes, so the fixtures above exercise those very words.
TEST(ProbeRule, FixturePermissionWordsMatchTheLockWords) {
  const Octets plain = unsigned_pdf();
  // The arguments after the file allow changes and form filling, in that order. The mask keeps the
  // low 32 bits, because unsigned long can be 64 bits wide and a negative /P may arrive with its
  // sign extended.
  EXPECT_EQ(test::pdfium_report(test::encrypted_copy(plain, false, true)).permissions & 0xFFFFFFFFul, kSignOnlyWord);
  EXPECT_EQ(test::pdfium_report(test::encrypted_copy(plain, false, false)).permissions & 0xFFFFFFFFul, kSealedWord);
}

}  // namespace
}  // namespace folvane::lock
