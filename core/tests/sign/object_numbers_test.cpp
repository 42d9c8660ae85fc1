// The numbers a signature's objects get: after the objects the file holds,
// whatever a dangling reference names, and never past what readers accept:
// a signed file is one in which pdfsig and the core's own list (PDFium) find
// the signature, or the signing is refused before anything is written.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/document_signatures.h"
#include "engine/engine_doc.h"
#include "engine/pdf_builder.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "incremental/update_writer.h"
#include "sign/sign_finish.h"
#include "sign/sign_prepare.h"

namespace folvane::sign {
namespace {

namespace signing = test::signing;
using bridge::Bytes;

constexpr std::int64_t kNow = 1765000000;

// One page whose /Annots names an object the file does not hold; /Size as
// written, or `size` in its place.
Bytes dangling_reference_pdf(const std::string& number, const std::string& size = {}) {
  test::PdfBuilder b;
  b.page({"BT /F1 24 Tf 72 720 Td (Hello dangling reference) Tj ET", "[0 0 595 842]", {}, 0,
          "/Annots [" + number + " 0 R]"});
  const std::vector<std::uint8_t> built = b.build();
  std::string text(built.begin(), built.end());
  if (!size.empty()) {
    const std::size_t at = text.rfind("/Size ") + 6;
    text.replace(at, text.find(' ', at) - at, size);
  }
  return Bytes(text.begin(), text.end());
}

std::size_t signatures_pdfium_finds(const Bytes& pdf) {
  const pdfium::Pdfium& api = test::pdfium_api();
  std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
  auto doc = engine::load_document(api, pdf, std::nullopt);
  if (!doc) return 0;
  return engine::raw_signatures(api, doc.value()->document(), {}).size();
}

TEST(SignObjectNumbers, SignedWhereReadersFindItOrRefused) {
  static const signing::Pki p = signing::make_pki("RSA");
  const std::string refused = std::string("PDF-fout: ondertekenen: ") + incremental::kNoFreeObjectNumbers;
  struct Case {
    const char* name;
    Bytes pdf;
    std::string expected;  // empty: signed
  } cases[] = {
      {"dangling reference past any 32-bit number", dangling_reference_pdf("2147483647"), ""},
      {"dangling reference past PDFium's limit", dangling_reference_pdf("33554432"), ""},
      {"dangling reference, /Size past what readers accept", dangling_reference_pdf("33554432", "2147483648"),
       refused},
      {"/Size leaves no room for the signature's objects", dangling_reference_pdf("7", "8388605"), refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepared = sign_prepare_document(c.pdf, {p.leaf.der, p.intermediate.der}, {}, {}, {}, kNow);
    if (!c.expected.empty()) {
      ASSERT_FALSE(prepared);
      EXPECT_EQ(prepared.error().message(), c.expected);
      continue;
    }
    ASSERT_TRUE(prepared) << prepared.error().message();
    auto signed_file =
        sign_finish_document(prepared->session, signing::sign_digest(p.leaf.key.get(), prepared->toSign));
    ASSERT_TRUE(signed_file) << signed_file.error().message();
    const std::string update(signed_file->begin() + static_cast<long>(c.pdf.size()), signed_file->end());
    EXPECT_EQ(update.find("6 0 obj\n<< /Type /Sig "), 0u) << "numbered from /Size";
    EXPECT_EQ(signing::independent_checks(*signed_file, p, test::scratch_dir() + "/" + std::to_string(&c - cases)), "");
    EXPECT_EQ(signatures_pdfium_finds(*signed_file), 1u);
  }
}

}  // namespace
}  // namespace folvane::sign
