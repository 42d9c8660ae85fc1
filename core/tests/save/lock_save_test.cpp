// Saving with a lock, inspecting, taking signatures off and adopting a
// signed copy, through the bridge and checked with independent tools.
#include <gtest/gtest.h>

#include <map>

#include "fixtures/pdf_fixtures.h"
#include "lock/lock_encryption.h"
#include "save/save_bridge.h"

namespace folvane::test {
namespace {

// The text is fixed because the removal test looks for it with pdftotext, to show that the page
// outlives the signature.
Bytes signed_fixture() {
  PdfRecipe recipe;
  recipe.signature = SignatureField::merged;
  recipe.text = "Ondertekend";
  return make_pdf(recipe);
}

// One "key = value" or "key: value" line of qpdf --show-encryption.
std::string encryption_value(const std::string& path, const std::string& key) {
  const std::string out = run_tool("qpdf --show-encryption '" + path + "'").output;
  // qpdf writes its short entries as "P = -1068" and its methods as "stream encryption method:
  // AESv3", so both forms are tried.
  for (const char* separator : {" = ", ": "}) {
    const std::string label = key + separator;
    const std::size_t at = out.find(label);
    // For the line "P = -1068" the label "P = " is 4 characters long, and the cut from there to
    // the line's end gives "-1068".
    if (at != std::string::npos) return out.substr(at + label.size(), out.find('\n', at) - at - label.size());
  }
  // A key that is not listed gives an empty string, so the caller's comparison fails with a
  // readable message.
  return {};
}

// Takes plain bytes and no document handle, so a file can be inspected without being opened as a
// document first.
bridge::PdfLockInfo inspect(const Bytes& bytes) {
  return ok<bridge::PdfLockInfo>(core().call_async(kInspectLock, CoreHarness::args(bytes)));
}

TEST(LockSave, LevelsReadBackEverywhere) {
  start_engine();
  // P is the permission number in the file's encryption dictionary, a set of bits read as a signed
  // integer. The two values are 256 apart, a single bit: it is set in -1068 and cleared in -1324,
  // so sealed allows one thing fewer than signOnly.
  const struct {
    PdfLock level;
    const char* p;
  } cases[] = {{PdfLock::signOnly, "-1068"}, {PdfLock::sealed, "-1324"}};
  for (const auto& c : cases) {
    const u32 doc = open_doc(make_pdf());
    const std::string path = scratch_path("locked-" + std::to_string(static_cast<int>(c.level)) + ".pdf");
    ASSERT_EQ(save_locked(doc, path, c.level).action, 0);
    EXPECT_EQ(lock_level(doc), c.level) << "the open document takes the level it wrote";

    // Opened again from disk with no password given. The new handle knows nothing of the save, so
    // its level has to come from the file itself.
    const Reply reopened = core().call_async(kOpenFile, CoreHarness::args(Str(path), Opt<Str>{}));
    ASSERT_EQ(reopened.action, 0) << "opens without a password: " << reopened.text();
    EXPECT_EQ(lock_level(reopened.value<bridge::PdfDocumentInfo>().handle), c.level);
    EXPECT_EQ(run_tool("pdfinfo '" + path + "'").status, 0);
    const auto check = run_tool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    // Revision 6 with AESv3 is the AES-256 encryption of PDF 2.0. Streams and strings name their
    // method separately, so both are checked.
    EXPECT_EQ(encryption_value(path, "R"), "6");
    EXPECT_EQ(encryption_value(path, "P"), c.p);
    EXPECT_EQ(encryption_value(path, "stream encryption method"), "AESv3");
    EXPECT_EQ(encryption_value(path, "string encryption method"), "AESv3");
  }
}

TEST(LockSave, SignedDocumentSavedUnchangedComesBackByteIdentical) {
  start_engine();
  const Bytes original = signed_fixture();
  const u32 doc = open_doc(original);
  EXPECT_EQ(lock_level(doc), PdfLock::sealed);
  EXPECT_EQ(saved_bytes(doc), original);
  // Bytes at the document's own level, bytes at a level asked for and a save to a path are three
  // separate requests, and each must give back the loaded bytes. The last asks for signOnly, a
  // lower level than the document has, and that must not cause a rewrite either.
  const Bytes locked = ok<Bytes>(core().call_async(kSaveBytesLocked, CoreHarness::args(doc, PdfLock::sealed)));
  EXPECT_EQ(locked, original);
  const std::string path = scratch_path("signed-copy.pdf");
  ASSERT_EQ(save_locked(doc, path, PdfLock::signOnly).action, 0);
  EXPECT_EQ(read_file(path), original);
  EXPECT_NE(run_tool("pdfsig '" + path + "'").output.find("Signature is Valid"), std::string::npos);

  // Taken off and put back: the signatures stand again.
  ASSERT_EQ(core().call_sync(kRemoveSignatures, CoreHarness::args(doc)).action, 0);
  ASSERT_EQ(core().call_sync(kRestoreSignatures, CoreHarness::args(doc)).action, 0);
  // Byte equality asks more than a document with a signature in it: a rewritten file would break
  // the signature even if its content were the same.
  EXPECT_EQ(saved_bytes(doc), original);
}

TEST(LockSave, RemovedSignaturesAreGoneFromTheFile) {
  start_engine();
  const u32 doc = open_doc(signed_fixture());
  const Reply removed = core().call_sync(kRemoveSignatures, CoreHarness::args(doc));
  ASSERT_EQ(removed.action, 0) << removed.text();
  // The document was sealed only through its signature, so taking that off brings the level down
  // to none and the save below may write a file without a lock.
  EXPECT_EQ(removed.value<PdfLock>(), PdfLock::none);
  const std::string path = scratch_path("unsigned.pdf");
  ASSERT_EQ(save_locked(doc, path, PdfLock::none).action, 0);
  const std::string text = to_text(read_file(path));
  // The search for "/Sig" also matches "/SigFlags", as that name begins with it. The separate
  // checks after it tell which entry was left behind.
  EXPECT_EQ(text.find("/Sig"), std::string::npos) << "no signature field, /Perms or /SigFlags";
  EXPECT_EQ(text.find("/Perms"), std::string::npos);
  EXPECT_EQ(text.find("/SigFlags"), std::string::npos);
  const auto sig = run_tool("pdfsig '" + path + "'");
  EXPECT_NE(sig.output.find("does not contain any signatures"), std::string::npos) << sig.output;
  const auto check = run_tool("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(run_tool("pdftotext '" + path + "' -").output.find("Ondertekend 1"), std::string::npos);
}

TEST(LockSave, LockedSaveRaisesTheLevel) {
  start_engine();
  // One edit serves two documents below: it must succeed on the one that stayed at none and be
  // refused on the sealed one.
  PdfMetadataEdit edit;
  edit.title = "Gewijzigd";

  // Each part opens a document of its own, because a raised level stays and would colour the
  // checks that follow.
  const u32 sign_only = open_doc(make_pdf());
  // Raises the level of the open document without writing a file, so the saves after it have only
  // that level to go by: one asks for none, the other names no level at all.
  core().call_sync(kRaiseLock, CoreHarness::args(sign_only, PdfLock::signOnly));
  const std::string kept = scratch_path("kept-sign-only.pdf");
  ASSERT_EQ(save_locked(sign_only, kept, PdfLock::none).action, 0);
  EXPECT_EQ(encryption_value(kept, "P"), "-1068") << "never a lower level than the document has";
  EXPECT_EQ(lock_level(sign_only), PdfLock::signOnly);
  EXPECT_EQ(encryption_value(write_scratch("sign-only-bytes.pdf", saved_bytes(sign_only)), "P"), "-1068")
      << "pdfSaveBytes applies the document's level";

  // Unlike a locked save to a path, which makes the open document take the level it wrote, this
  // locks only the bytes it returns. The edit that follows succeeds because the document itself is
  // still at none.
  const u32 bytes_only = open_doc(make_pdf());
  const Bytes sealed_bytes =
      ok<Bytes>(core().call_async(kSaveBytesLocked, CoreHarness::args(bytes_only, PdfLock::sealed)));
  EXPECT_TRUE(inspect(sealed_bytes).encrypted);
  EXPECT_EQ(lock_level(bytes_only), PdfLock::none) << "bytes leave the open document as it was";
  EXPECT_EQ(set_metadata(bytes_only, edit).action, 0);

  const u32 sealed = open_doc(make_pdf());
  ASSERT_EQ(save_locked(sealed, scratch_path("sealed.pdf"), PdfLock::sealed).action, 0);
  EXPECT_EQ(set_metadata(sealed, edit).text(),
            "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd");
  EXPECT_EQ(encryption_value(write_scratch("current.pdf", saved_bytes(sealed)), "P"), "-1324")
      << "pdfSaveBytes applies the current level";
  // The level used is the higher of the one asked for and the document's own: none against sealed
  // gives sealed, hence -1324.
  const Bytes lower = ok<Bytes>(core().call_async(kSaveBytesLocked, CoreHarness::args(sealed, PdfLock::none)));
  EXPECT_EQ(encryption_value(write_scratch("lower.pdf", lower), "P"), "-1324") << "the higher level wins";
}

// Bytes locked the way the lock pass locks them, signed or not.
Bytes locked(Bytes bytes, PdfLock level) {
  // The parameter is a copy that the call encrypts in place, so the caller's bytes stay as they
  // were. A returned value means failure, and EXPECT is used because ASSERT cannot stand in a
  // function that returns a value.
  EXPECT_FALSE(lock::encrypt_for_lock(bytes, level));
  return bytes;
}

TEST(LockSave, InspectCases) {
  start_engine();
  // The wanted values are opened, encrypted, signatureCount and sealed, in that order. Sealed is
  // true only when a signature and a lock at the sealed level come together: the unsigned file
  // with that lock gives false, and so does the signed file without a lock, although such a file
  // opens as a document at level sealed. Bytes that are no PDF still get a normal answer, with
  // opened false and a count of 0, not an error.
  const struct {
    const char* what;
    Bytes bytes;
    bridge::PdfLockInfo want;
  } cases[] = {
      {"signed, locked sealed", locked(signed_fixture(), PdfLock::sealed), {true, true, 1, true}},
      {"signed, locked sign-only", locked(signed_fixture(), PdfLock::signOnly), {true, true, 1, false}},
      {"unsigned, locked sealed", locked(make_pdf(), PdfLock::sealed), {true, true, 0, false}},
      {"signed, not locked", signed_fixture(), {true, false, 1, false}},
      {"not a PDF", to_bytes("geen pdf"), {false, false, 0, false}},
  };
  for (const auto& c : cases) {
    const bridge::PdfLockInfo got = inspect(c.bytes);
    EXPECT_EQ(got.opened, c.want.opened) << c.what;
    EXPECT_EQ(got.encrypted, c.want.encrypted) << c.what;
    EXPECT_EQ(got.signatureCount, c.want.signatureCount) << c.what;
    EXPECT_EQ(got.sealed, c.want.sealed) << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
