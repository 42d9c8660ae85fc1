// The signature fields read in one pass with each distinct value held once:
// a form may name one signature value from thousands of fields, and the
// open reads, checks and keeps that value once, not once per field.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <map>
#include <string>

#include "lock/qpdf_io.h"
#include "lock/signature_fields.h"
#include "pdf_updates.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

std::string sig_field(int value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Sig /T (H" + std::to_string(value) + ") /V " +
         std::to_string(value) + " 0 R /F 132 /Rect [0 0 0 0] /P 3 0 R >>";
}

std::string sig_value(const std::string& hex) {
  return "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 30] "
         "/Contents <" + hex + "> >>";
}

TEST(SignatureValues, EachDistinctValueIsHeldOnceInTheFieldsOrder) {
  // Fields 10..15 name values 20 (shared), 21 (equal to 20 in every entry),
  // 22 (other contents), a text field and a signature field with no value.
  const test::Octets pdf = test::with_update(
      test::text_page_pdf("Factuur"),
      {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R "
           "16 0 R] /SigFlags 3 >> >>"},
       {10, sig_field(20)},
       {11, sig_field(20)},
       {12, sig_field(21)},
       {13, "<< /FT /Tx /T (Naam) /V (Jan) >>"},
       {14, sig_field(22)},
       {15, "<< /FT /Sig /T (Leeg) >>"},
       {16, sig_field(20)},
       {20, sig_value("3082AABB")},
       {21, sig_value("3082AABB")},
       {22, sig_value("3082CCDD")}});
  auto loaded = load_pdf(pdf);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<QPDF>>(loaded));
  const std::optional<DistinctSignatures> read = signature_values(*std::get<std::unique_ptr<QPDF>>(loaded));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->values.size(), 3u);
  EXPECT_EQ(read->values[0].contents, (bridge::Bytes{0x30, 0x82, 0xAA, 0xBB}));
  EXPECT_EQ(read->values[1].contents, (bridge::Bytes{0x30, 0x82, 0xCC, 0xDD}));
  EXPECT_EQ(read->values[2], RawSignature{});
  EXPECT_EQ(read->of, (std::vector<std::size_t>{0, 0, 0, 1, 2, 0}));
  // Spread out again, they are what PDFium reports field by field.
  const std::vector<RawSignature> listed = test::pdfium_report(pdf).signatures;
  EXPECT_EQ(spread(read->values, read->of), listed);
  EXPECT_EQ(signature_fields(pdf), std::optional(listed));
}

}  // namespace
}  // namespace folvane::lock
