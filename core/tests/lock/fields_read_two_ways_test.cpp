// A form whose field one reader takes for a signature field and the other
// for a text field: an update's cross-reference table lists the field
// twice, qpdf takes the first entry and PDFium, which draws the file, the
// last. The open locks and lists what PDFium reads, whichever way round,
// however the signature fields are read.
#include <gtest/gtest.h>

#include <string>

#include "forged_updates.h"
#include "harness/core_harness.h"
#include "lock/signature_fields.h"
#include "pdf_updates.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

using bridge::Opt;
using bridge::PdfLock;
using bridge::PdfSignatureState;
using bridge::Str;
using bridge::u32;
using test::CoreHarness;
using test::core;
using test::Octets;

constexpr int kInit = 25, kLockLevel = 28, kOpenBytes = 33, kSignatureState = 58;

const std::string kTextField = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Naam) /V (Jan) /Rect [72 600 300 620] /P 3 0 R >>";
const std::string kSignatureField =
    "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Handtekening) /V 11 0 R /Rect [72 600 300 620] /P 3 0 R >>";

// The invoice with field 10 as `first`, then an update whose table lists
// object 10 twice: first `first`, last `last`.
Octets field_listed_twice(const std::string& first, const std::string& last) {
  const Octets form = test::with_update(
      test::text_page_pdf("Factuur"),
      {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /SigFlags 3 >> >>"},
       {3, test::page_dict({10})},
       {10, first},
       {11, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 30] "
            "/Contents <3082AABB> >>"}});
  return test::listed_twice(form, 10, last);
}

TEST(FieldsReadTwoWays, TheOpenLocksAndListsWhatPdfiumReads) {
  const struct {
    const char* what;
    Octets file;
    std::size_t qpdf_reads, pdfium_reads;
    PdfLock lock;
  } cases[] = {
      {"a text field to qpdf, a signature field to PDFium", field_listed_twice(kTextField, kSignatureField), 0, 1,
       PdfLock::sealed},
      {"a signature field to qpdf, a text field to PDFium", field_listed_twice(kSignatureField, kTextField), 1, 0,
       PdfLock::none},
  };
  ASSERT_EQ(core().call_async(kInit, CoreHarness::args(Opt<Str>{})).action, 0);
  for (const auto& c : cases) {
    // The fixture does read two ways.
    const std::optional<std::vector<RawSignature>> qpdf = signature_fields(c.file);
    ASSERT_TRUE(qpdf.has_value()) << c.what;
    ASSERT_EQ(qpdf->size(), c.qpdf_reads) << c.what;
    ASSERT_EQ(test::pdfium_report(c.file).signatures.size(), c.pdfium_reads) << c.what;

    const test::Reply opened = core().call_async(kOpenBytes, CoreHarness::args(c.file, Opt<Str>{}));
    ASSERT_EQ(opened.action, 0) << c.what << ": " << opened.text();
    const u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
    EXPECT_EQ(core().call_sync(kLockLevel, CoreHarness::args(doc)).value<PdfLock>(), c.lock) << c.what;
    const auto state = core().call_sync(kSignatureState, CoreHarness::args(doc)).value<PdfSignatureState>();
    EXPECT_EQ(state.signatures.size(), c.pdfium_reads) << c.what;
    for (const auto& s : state.signatures) EXPECT_FALSE(s.verified) << c.what;
  }
}

}  // namespace
}  // namespace folvane::lock
