// Step A of the lock pass: deleting signed signature fields.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "lock/lock_encryption.h"
#include "lock/lock_pass.h"
#include "lock/lock_registry.h"
#include "lock/signature_removal.h"
#include "lockpass/lock_fixtures.h"

namespace folvane::lock {
namespace {

using test::PdfRecipe;
using test::SignatureField;

// Builds a fresh file in memory on each call. remove_signed_fields rewrites the bytes it is given,
// so tests that compare before and after keep their own copy.
bridge::Bytes signed_pdf(SignatureField kind, bool fields_indirect = false) {
  PdfRecipe recipe;
  recipe.signature = kind;
  recipe.fields_indirect = fields_indirect;
  return test::make_pdf(recipe);
}

// Runs the same removal over three ways a file can hang a signature in its form, since the field,
// its widget and the /Fields array may each be separate objects.
TEST(RemoveSignedFields, Shapes) {
  const struct {
    const char* what;
    SignatureField kind;
    bool fields_indirect;
  } cases[] = {
      {"field merged with its widget", SignatureField::merged, false},
      {"widget as a separate kid", SignatureField::separate_kid, false},
      {"/Fields as a separate array object", SignatureField::merged, true},
  };
  for (const auto& c : cases) {
    bridge::Bytes bytes = signed_pdf(c.kind, c.fields_indirect);
    // The count must start above zero, or finding none after the removal would prove nothing.
    ASSERT_GT(signature_objects(*reread(bytes)), 0) << c.what;
    // The result is an optional error: false means the removal succeeded.
    ASSERT_FALSE(remove_signed_fields(bytes)) << c.what;
    auto pdf = reread(bytes);
    EXPECT_EQ(signature_objects(*pdf), 0) << c.what;
    QPDFObjectHandle root = pdf->getRoot();
    // Beyond the field itself, the traces in the catalog and the form must go too: /Perms can
    // point at a signature, and /SigFlags tells viewers that signatures exist.
    EXPECT_FALSE(root.hasKey("/Perms")) << c.what;
    EXPECT_FALSE(root.getKey("/AcroForm").hasKey("/SigFlags")) << c.what;
    EXPECT_EQ(root.getKey("/AcroForm").getKey("/Fields").getArrayNItems(), 0) << c.what;
    QPDFObjectHandle page = pdf->getAllPages().at(0);
    EXPECT_EQ(page.getKey("/Annots").getArrayNItems(), 0) << c.what;
    // The page loses its widget but must keep its content stream.
    EXPECT_EQ(page.getKey("/Contents").getStreamData()->getSize() > 0, true) << c.what;
  }
}

TEST(RemoveSignedFields, IndependentToolsSeeNoSignature) {
  bridge::Bytes bytes = signed_pdf(SignatureField::merged);
  const std::string before = test::write_scratch("signed.pdf", bytes);
  // pdfsig has to see the signature first, so that its later answer of none comes from the removal
  // and not from a file it cannot read.
  EXPECT_NE(test::run_tool("pdfsig '" + before + "'").output.find("Signature #1"), std::string::npos);
  ASSERT_FALSE(remove_signed_fields(bytes));
  const std::string after = test::write_scratch("unsigned.pdf", bytes);
  const auto sig = test::run_tool("pdfsig '" + after + "'");
  EXPECT_NE(sig.output.find("does not contain any signatures"), std::string::npos) << sig.output;
  const auto check = test::run_tool("qpdf --check '" + after + "'");
  // qpdf --check exits with 0 only without errors or warnings, so a dangling reference it warns
  // about would also fail here.
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(test::run_tool("pdftotext '" + after + "' -").output.find("Hallo wereld 1"), std::string::npos);
}

// With nothing to remove the call still succeeds, so success alone does not mean the bytes
// changed. Equality shows that the file was not even written anew, which would disturb its layout.
TEST(RemoveSignedFields, UnsignedFieldLeavesTheBytesUntouched) {
  const bridge::Bytes original = signed_pdf(SignatureField::unsigned_field);
  bridge::Bytes bytes = original;
  ASSERT_FALSE(remove_signed_fields(bytes));
  EXPECT_EQ(bytes, original);
}

// A text field below a signed signature field: /FT of another length ends
// the test for it, and it stays.
TEST(RemoveSignedFields, AFieldOfAnotherTypeIsNeverExaminedFurther) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle value = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Sig /Contents <00> >>"));
  QPDFObjectHandle parent = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Sig /T (p) >>"));
  // The /V value is what makes the parent a signed field.
  parent.replaceKey("/V", value);
  QPDFObjectHandle text_kid = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /T (t) >>"));
  text_kid.replaceKey("/Parent", parent);
  parent.replaceKey("/Kids", QPDFObjectHandle::newArray({text_kid}));
  QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
  // The text field hangs in the form twice, as a kid of the signed parent and directly in /Fields.
  // Removing the parent takes /Fields from two entries to one, and the text field stays reachable
  // through its own entry.
  form.replaceKey("/Fields", QPDFObjectHandle::newArray({parent, text_kid}));
  pdf.getRoot().replaceKey("/AcroForm", form);
  bridge::Bytes bytes = test::fixture_detail::write_memory(pdf);
  ASSERT_FALSE(remove_signed_fields(bytes));
  auto back = reread(bytes);
  QPDFObjectHandle fields = back->getRoot().getKey("/AcroForm").getKey("/Fields");
  ASSERT_EQ(fields.getArrayNItems(), 1) << "the signed parent goes, the text field stays";
  EXPECT_TRUE(fields.getArrayItem(0).getKey("/FT").isNameAndEquals("/Tx"));
}

TEST(RemoveSignedFields, Refusals) {
  bridge::Bytes locked = signed_pdf(SignatureField::merged);
  // Encrypts the bytes in place. The file still opens with the empty password, so the refusal must
  // come from a check for encryption, not from a failed open.
  ASSERT_FALSE(encrypt_for_lock(locked, bridge::PdfLock::sealed));
  const struct {
    const char* what;
    bridge::Bytes bytes;
    std::string text;
  } cases[] = {
      {"encrypted, though it opens without a password", locked,
       "PDF-fout: handtekening verwijderen: het document is versleuteld"},
      {"not a PDF", test::to_bytes("geen pdf"), "PDF-fout: handtekening verwijderen mislukt: "},
  };
  for (const auto& c : cases) {
    bridge::Bytes bytes = c.bytes;
    const auto error = remove_signed_fields(bytes);
    ASSERT_TRUE(error) << c.what;
    // Only the start is compared: the second text ends in a colon and a space, after which the
    // reason may vary. A message shorter than the expected text fails as well.
    EXPECT_EQ(error->message().substr(0, c.text.size()), c.text) << c.what;
  }
}

// The same bytes and level go through lock_pass twice under document id 31. Only the removed mark
// in the registry differs, so it alone decides whether the signature goes.
TEST(LockPass, RemovesOnlyWhenTheRegistrySaysSo) {
  const bridge::Bytes original = signed_pdf(SignatureField::merged);
  register_signatures(31, {bridge::PdfSignatureInfo{}}, true, false);
  bridge::Bytes kept = original;
  ASSERT_FALSE(lock_pass(31, kept, bridge::PdfLock::none));
  EXPECT_EQ(kept, original) << "level none and nothing removed: byte for byte the input";

  // The id must be registered before it can be marked.
  ASSERT_TRUE(mark_signatures_removed(31, true));
  bridge::Bytes removed = original;
  ASSERT_FALSE(lock_pass(31, removed, bridge::PdfLock::none));
  EXPECT_EQ(signature_objects(*reread(removed)), 0);
  // lock_pass reads the mark without using it up, so a later pass for this id would remove
  // signatures again.
  EXPECT_TRUE(signature_state(31).removed) << "the registry is not changed";
}

}  // namespace
}  // namespace folvane::lock
