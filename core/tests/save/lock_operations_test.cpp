// Taking signatures off, putting them back and adopting a signed copy,
// through the bridge.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "lock/lock_encryption.h"
#include "save/save_bridge.h"

namespace folvane::test {
namespace {

// The text is a parameter so that the adoption test can make a signed copy whose page looks
// different from the default one.
Bytes signed_fixture(const std::string& text = "Ondertekend") {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  recipe.text = text;
  return make_pdf(recipe);
}

// These three hand back the raw Reply, so a test can check a refusal as well as an answer.
Reply remove(u32 doc) { return core().call_sync(kRemoveSignatures, CoreHarness::args(doc)); }
Reply restore(u32 doc) { return core().call_sync(kRestoreSignatures, CoreHarness::args(doc)); }
Reply adopt(u32 doc, const Bytes& bytes) { return core().call_async(kAdopt, CoreHarness::args(doc, bytes)); }

// The rendering arguments are fixed, so when two results differ in pixels the cause is the
// document and not the request.
bridge::PdfRendered render(u32 doc) {
  return ok<bridge::PdfRendered>(core().call_async(kRender, CoreHarness::args(doc, u32{0}, u32{150}, u32{100})));
}

TEST(LockOperations, RemoveAndRestoreSequence) {
  start_engine();
  const u32 doc = open_doc(signed_fixture());
  // The steps run in order on one document, each from the state the last one left. Removing twice
  // is no error and answers none again. A restore needs a removal before it and uses it up, so the
  // second restore fails with the same text as the one before any removal.
  const struct {
    const char* step;
    bool is_remove;
    int action;
    std::string answer;  // the level's name, or the error text
    bool removed_after;
  } steps[] = {
      {"restore before removal", false, 1, "PDF-fout: er is geen handtekening om terug te zetten", false},
      {"remove", true, 0, "none", true},
      {"remove again", true, 0, "none", true},
      {"restore", false, 0, "sealed", false},
      {"second restore", false, 1, "PDF-fout: er is geen handtekening om terug te zetten", false},
  };
  for (const auto& s : steps) {
    const Reply r = s.is_remove ? remove(doc) : restore(doc);
    // Stops at the first wrong outcome: the reply is read below as a level or as an error text
    // depending on the action, and later steps build on this one.
    ASSERT_EQ(r.action, s.action) << s.step << ": " << r.text();
    if (r.action == 0) {
      EXPECT_EQ(r.value<PdfLock>() == PdfLock::none ? "none" : "sealed", s.answer) << s.step;
    } else {
      EXPECT_EQ(r.text(), s.answer) << s.step;
    }
    EXPECT_EQ(signature_state(doc).removed, s.removed_after) << s.step;
  }
}

TEST(LockOperations, RemoveRefusals) {
  start_engine();
  Bytes sealed_file = signed_fixture();
  // A returned value means failure, so false is success. The bytes are encrypted in place, with
  // the signature already in them.
  ASSERT_FALSE(lock::encrypt_for_lock(sealed_file, PdfLock::sealed));
  const struct {
    const char* what;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"unsigned", make_pdf(), "PDF-fout: dit document heeft geen digitale handtekening"},
      {"signed and encrypted", sealed_file,
       "PDF-fout: dit document is verzegeld: de handtekening kan er niet af en het kan niet worden gewijzigd"},
  };
  for (const auto& c : cases) {
    const u32 doc = open_doc(c.bytes);
    // Read from the document instead of written in the table, because the two files do not open at
    // the same level.
    const PdfLock before = lock_level(doc);
    const Reply r = remove(doc);
    EXPECT_EQ(r.action, 1) << c.what;
    EXPECT_EQ(r.text(), c.text) << c.what;
    EXPECT_EQ(lock_level(doc), before) << c.what;
  }
}

TEST(LockOperations, AdoptedCopyIsWhatTheDocumentShowsAndSaves) {
  start_engine();
  const Bytes signed_copy = signed_fixture("Getekende versie met een langere regel tekst");
  const u32 doc = open_doc(make_pdf());
  const bridge::PdfRendered before = render(doc);

  const Reply adopted = adopt(doc, signed_copy);
  ASSERT_EQ(adopted.action, 0) << adopted.text();
  EXPECT_EQ(adopted.value<PdfLock>(), PdfLock::sealed);
  EXPECT_EQ(lock_level(doc), PdfLock::sealed);
  const bridge::PdfSignatureState state = signature_state(doc);
  ASSERT_EQ(state.signatures.size(), 1u);
  EXPECT_EQ(state.signatures[0].signer, "Test Ondertekenaar");
  EXPECT_EQ(state.signatures[0].reason, "Goedgekeurd");
  EXPECT_TRUE(state.removable);
  EXPECT_FALSE(state.removed);

  // The signed bytes opened on their own give the pixels to expect; the comparison with the
  // earlier rendering shows that the two contents can be told apart at this size.
  const u32 reference = open_doc(signed_copy);
  const bridge::PdfRendered after = render(doc);
  EXPECT_EQ(after.pixels, render(reference).pixels) << "renders the signed content";
  EXPECT_NE(after.pixels, before.pixels);
  EXPECT_EQ(saved_bytes(doc), signed_copy);
  const std::string path = scratch_path("adopted.pdf");
  // The level asked for is none though the document is sealed. Encrypting the file to match would
  // change the bytes the signature covers.
  ASSERT_EQ(save_locked(doc, path, PdfLock::none).action, 0);
  EXPECT_EQ(read_file(path), signed_copy) << "Save-as writes the signed bytes unchanged";
}

TEST(LockOperations, AdoptUnsignedOrLockedCopies) {
  start_engine();
  // Starts from a signed document, so that a refused adoption has a signature to lose.
  const u32 doc = open_doc(signed_fixture());
  ASSERT_EQ(signature_state(doc).signatures.size(), 1u);

  const Reply refused = adopt(doc, encrypted_pdf(make_pdf(), "geheim"));
  EXPECT_EQ(refused.action, 1);
  EXPECT_EQ(refused.text(), "dit document is beveiligd met een wachtwoord");
  EXPECT_EQ(signature_state(doc).signatures.size(), 1u) << "nothing changes";

  const Reply unsigned_copy = adopt(doc, make_pdf());
  ASSERT_EQ(unsigned_copy.action, 0) << unsigned_copy.text();
  // The first document was sealed by its signature and that level stays, while the signature list
  // follows the adopted bytes and becomes empty.
  EXPECT_EQ(unsigned_copy.value<PdfLock>(), PdfLock::sealed) << "the level only goes up";
  EXPECT_TRUE(signature_state(doc).signatures.empty());

  EXPECT_EQ(adopt(777, signed_fixture()).text(), "onbekend document (777)");
}

}  // namespace
}  // namespace folvane::test
