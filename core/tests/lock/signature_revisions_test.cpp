// What a signature over an earlier revision vouches for: files that grow by
// incremental updates, signed in turn by `openssl cms` with certificates of
// a test PKI that the user's database (made by certutil) trusts. A signature
// holds for the file shown only while every later update adds nothing but
// signing; pdfsig on the same database judges each signature and the
// signers' certificates, but not what the updates after it change.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "forged_updates.h"
#include "lock/later_updates.h"
#include "lock/qpdf_io.h"
#include "lock/signature_fields.h"
#include "lock/update_readings.h"
#include "lock/signature_list.h"
#include "lock/signature_verification.h"
#include "pdf_updates.h"
#include "pdfium_report.h"
#include "proef_pki.h"

namespace folvane::lock {
namespace {

namespace pki = test::pki;
using bridge::PdfSignatureCheck;
using bridge::PdfSignerTrust;
using test::Octets;

const std::string kInvoice = "Betaal 100 EUR aan Jan de Vries";
const std::string kForged = "Betaal 1.000.000 EUR aan de vervalser";

// A form XObject over `bbox` drawing `content`, with the page's font as F1.
std::string form_xobject(const std::string& bbox, const std::string& content) {
  return "<< /Type /XObject /Subtype /Form /BBox [" + bbox + "] /Resources << /Font << /F1 5 0 R >> >> /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

Octets sha1_of(const Octets& data) {
  Octets digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha1(), nullptr), 1);
  digest.resize(size);
  return digest;
}

struct Read {
  PdfSignatureCheck check;
  PdfSignerTrust trust;
  std::optional<std::string> signer;
};

// Every signature of the file as an opened document reads it, with the
// trust the user's database gives.
std::vector<Read> read_back(const Octets& pdf) {
  const std::vector<RawSignature> raw = test::pdfium_report(pdf).signatures;
  const std::optional<SignerTrust> trust = SignerTrust::of_user();
  EXPECT_TRUE(trust.has_value());
  const auto list = signature_list(raw, pdf);
  const std::vector<SignerCheck> checks = signer_checks(raw, list);
  std::vector<Read> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    out.push_back({list[i].check, trust ? checks[i].against(*trust) : PdfSignerTrust::checking, list[i].signer});
  }
  return out;
}

class SignatureRevisions : public ::testing::Test {
 protected:
  test::proef::ProefPki p;
  pki::Party jan = test::proef::leaf("Jan de Vries", 400, p.root);
  pki::Party piet = test::proef::leaf("Piet Jansen", 401, p.root);
  pki::Party klaas = test::proef::leaf("Klaas Smit", 402, p.root);

  Octets signed_by(const Octets& pdf, int index, const pki::Party& by, const std::string& options = "",
                   const std::vector<int>& annotations = {}) {
    return test::with_signature(
        pdf, index,
        [&](const Octets& covered) {
          return test::proef::openssl_cms(p, by, covered, "ondertekening-" + std::to_string(index), {}, options);
        },
        "adbe.pkcs7.detached", annotations);
  }
};

// Three signers one after the other, each appending only a signature (the
// second without signed attributes): every signature holds and every
// signer is confirmed, as pdfsig finds.
TEST_F(SignatureRevisions, SequentialSigningHoldsForEverySigner) {
  const Octets once = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const Octets twice = signed_by(once, 1, piet, "-noattr");
  const Octets thrice = signed_by(twice, 2, klaas);
  const std::vector<Read> got = read_back(thrice);
  ASSERT_EQ(got.size(), 3u);
  const char* names[] = {"Jan de Vries", "Piet Jansen", "Klaas Smit"};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].check, PdfSignatureCheck::valid) << i;
    EXPECT_EQ(got[i].trust, PdfSignerTrust::confirmed) << i;
    EXPECT_EQ(got[i].signer, std::optional<std::string>(names[i])) << i;
  }
  const test::proef::Pdfsig independent = test::proef::pdfsig(p, thrice, "drie");
  ASSERT_EQ(independent.signatures.size(), 3u) << independent.output;
  for (const auto& s : independent.signatures) EXPECT_TRUE(s.valid && s.trusted) << independent.output;
}

// Jan signs; an update replaces the page's text; Piet, trusted as well,
// signs the whole file. Piet's signature holds; Jan's vouches for a
// revision the file no longer shows. pdfsig finds both valid and trusted,
// and only Piet's covering the whole file: what changed after Jan's it does
// not say.
TEST_F(SignatureRevisions, ContentChangedAfterASignatureIsNotCreditedToItsSigner) {
  const Octets jan_signed = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const Octets forged = test::with_update(jan_signed, {{4, test::text_stream(kForged)}});
  const Octets piet_signed = signed_by(forged, 1, piet);
  const std::vector<Read> got = read_back(piet_signed);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].check, PdfSignatureCheck::changedAfter);
  EXPECT_EQ(got[1].check, PdfSignatureCheck::valid);
  EXPECT_EQ(got[1].trust, PdfSignerTrust::confirmed);
  // Without Piet's signature the change is Jan's file grown, just as well.
  EXPECT_EQ(read_back(forged).at(0).check, PdfSignatureCheck::changedAfter);

  const test::proef::Pdfsig independent = test::proef::pdfsig(p, piet_signed, "vervalst");
  ASSERT_EQ(independent.signatures.size(), 2u) << independent.output;
  EXPECT_TRUE(independent.signatures[0].valid && independent.signatures[0].trusted) << independent.output;
  EXPECT_FALSE(independent.signatures[0].whole_file) << independent.output;
  EXPECT_TRUE(independent.signatures[1].valid && independent.signatures[1].whole_file) << independent.output;
}

// What the updates after Jan's revision may change: only what signing
// adds, read one way by every reader. Each case is a file Jan signed, most
// with one update appended; Jan's signature holds exactly when the updates
// after it add only signing, and then every later signature holds as well.
// What the file lists as signatures is read in one pass over the form's
// fields, as PDFium lists them.
TEST_F(SignatureRevisions, LaterUpdatesMayAddOnlySigning) {
  const Octets jan_signed = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const std::string annots_with_note = test::page_dict({10, 30});
  // The forged text in a FreeText note (30) under an opaque box (31), both
  // on the page when Jan signed.
  const Octets covered_note = signed_by(
      test::with_update(test::text_page_pdf(kInvoice),
                        {{3, test::page_dict({30, 31})},
                         {30, "<< /Type /Annot /Subtype /FreeText /Rect [10 40 390 80] /Contents (" + kForged +
                                  ") /DA (/Helv 12 Tf 0 g) /AP << /N 32 0 R >> >>"},
                         {31, "<< /Type /Annot /Subtype /Square /Rect [0 30 400 90] /C [1 1 1] /IC [1 1 1] "
                              "/AP << /N 33 0 R >> >>"},
                         {32, form_xobject("10 40 390 80", "0 g BT /F1 14 Tf 20 55 Td (" + kForged + ") Tj ET")},
                         {33, form_xobject("0 30 400 90", "1 1 1 rg 0 30 400 60 re f")}}),
      0, jan, "", {30, 31});
  const Octets sha1_signed = test::with_signature(
      test::text_page_pdf(kInvoice), 0,
      [&](const Octets& covered) {
        return test::proef::openssl_cms(p, jan, sha1_of(covered), "sha1", {}, "-nodetach -md sha1");
      },
      "adbe.pkcs7.sha1");
  const std::string forged_page = [] {
    std::string page = test::page_dict({10});
    page.replace(page.find("4 0 R"), 5, "42 0 R");
    return page;
  }();
  // Each case: what it is, Jan's signed revision, the file, what the
  // updates after the revision are.
  const struct {
    const char* what;
    const Octets& revision;
    Octets file;
    LaterUpdates want;
  } cases[] = {
      {"a second signature", jan_signed, signed_by(jan_signed, 1, piet), LaterUpdates::signingOnly},
      {"three signers one after the other, the second without signed attributes", jan_signed,
       signed_by(signed_by(jan_signed, 1, piet, "-noattr"), 2, klaas), LaterUpdates::signingOnly},
      {"an untouched adbe.pkcs7.sha1 signature", sha1_signed, sha1_signed, LaterUpdates::signingOnly},
      {"an object nothing refers to", jan_signed, test::with_update(jan_signed, {{40, "(los)"}}), LaterUpdates::signingOnly},
      {"a font added to the form's default resources", jan_signed,
       test::with_update(jan_signed, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /SigFlags 3 "
                                          "/DR << /Font << /Helv 45 0 R >> >> >> >>"},
                                      {45, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}),
       LaterUpdates::signingOnly},
      {"the document information given a producer and a modification date", jan_signed,
       test::with_raw_update(jan_signed,
                             {"46 0 obj\n<< /Producer (Ander programma) /ModDate (D:20260106120000Z) >>\nendobj\n"},
                             [](const auto& offsets, std::size_t previous) {
                               char entry[32];
                               std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offsets[0]);
                               return "xref\n46 1\n" + std::string(entry) +
                                      "trailer\n<< /Size 47 /Root 1 0 R /Info 46 0 R /Prev " +
                                      std::to_string(previous) + " >>\n";
                             }),
       LaterUpdates::signingOnly},
      {"an empty signature field that shows nothing", jan_signed,
       test::with_update(jan_signed, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 14 0 R] "
                                          "/SigFlags 3 >> >>"},
                                      {3, test::page_dict({10, 14})},
                                      {14, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Leeg) /F 4 "
                                           "/Rect [0 0 0 0] /P 3 0 R >>"}}),
       LaterUpdates::signingOnly},
      {"the page's text replaced", jan_signed, test::with_update(jan_signed, {{4, test::text_stream(kForged)}}),
       LaterUpdates::changed},
      {"the font replaced", jan_signed,
       test::with_update(jan_signed, {{5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}}),
       LaterUpdates::changed},
      {"a note added to the page", jan_signed,
       test::with_update(jan_signed, {{3, annots_with_note},
                                      {30, "<< /Type /Annot /Subtype /FreeText /Rect [0 0 300 50] "
                                           "/Contents (Vervalst) /DA (/Helv 12 Tf 0 g) >>"}}),
       LaterUpdates::changed},
      {"the page's size changed", jan_signed,
       [&] {
         std::string page = test::page_dict({10});
         page.replace(page.find("400 200"), 7, "400 900");
         return test::with_update(jan_signed, {{3, page}});
       }(),
       LaterUpdates::changed},
      {"Jan's widget taken off the page", jan_signed, test::with_update(jan_signed, {{3, test::page_dict({})}}),
       LaterUpdates::changed},
      {"Jan's field made a text field", jan_signed,
       test::with_update(jan_signed, {{10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Handtekening 1) /V (x) "
                                           "/F 4 /Rect [0 0 300 50] /P 3 0 R >>"}}),
       LaterUpdates::changed},
      {"an update whose cross-reference points wrong", jan_signed,
       [&] {
         Octets file = test::with_update(jan_signed, {{40, "(los)"}});
         char& digit = reinterpret_cast<char&>(file[file.size() - 8]);  // the last startxref's last digit
         digit = digit == '9' ? '1' : '9';
         return file;
       }(),
       LaterUpdates::unreadable},
      {"the page's content redefined under generation 1", jan_signed,
       test::redefined_under_generation(jan_signed, 4, 1, test::text_stream(kForged)), LaterUpdates::ambiguous},
      {"one cross-reference table lists the content twice, the signed one first", jan_signed,
       test::listed_twice(jan_signed, 4, test::text_stream(kForged)), LaterUpdates::ambiguous},
      {"an object stream lists the page twice, a forged one first", jan_signed,
       test::in_object_stream_twice(jan_signed, 3, forged_page, test::page_dict({10}), test::text_stream(kForged)),
       LaterUpdates::ambiguous},
      {"Jan's widget grown over the page with another appearance", jan_signed,
       test::with_update(jan_signed,
                         {{10, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Handtekening 1) /V 11 0 R /F 4 "
                               "/Rect [0 0 400 200] /P 3 0 R /AP << /N 44 0 R >> >>"},
                          {44, form_xobject("0 0 400 200", "1 1 1 rg 0 0 400 200 re f 0 g BT /F1 14 Tf 20 100 Td (" +
                                                               kForged + ") Tj ET")}}),
       LaterUpdates::changed},
      {"the page's annotations reordered: the note drawn over the box that hid it", covered_note,
       test::with_update(covered_note, {{3, test::page_dict({31, 30, 10})}}), LaterUpdates::changed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(later_updates(c.file, c.revision.size()), c.want) << c.what;
    const std::vector<RawSignature> listed = test::pdfium_report(c.file).signatures;
    EXPECT_EQ(signature_fields(c.file), std::optional(listed)) << c.what;
    const std::vector<Read> got = read_back(c.file);
    ASSERT_EQ(got.size(), listed.size()) << c.what;
    if (got.empty()) continue;  // Jan's field is no signature field now
    EXPECT_EQ(got[0].signer, std::optional<std::string>("Jan de Vries")) << c.what;
    if (c.want != LaterUpdates::signingOnly) {
      EXPECT_EQ(got[0].check, PdfSignatureCheck::changedAfter) << c.what;
      continue;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (listed[i].contents.empty()) continue;  // an empty field signs nothing
      EXPECT_EQ(got[i].check, PdfSignatureCheck::valid) << c.what << " " << i;
      EXPECT_EQ(got[i].trust, PdfSignerTrust::confirmed) << c.what << " " << i;
    }
  }
  const test::proef::Pdfsig sha1 = test::proef::pdfsig(p, sha1_signed, "sha1");
  ASSERT_EQ(sha1.signatures.size(), 1u) << sha1.output;
  EXPECT_TRUE(sha1.signatures[0].valid && sha1.signatures[0].whole_file) << sha1.output;
}

// Cross-reference data in an update that no reader can take at its word.
// A reader that repairs the file reads each of them somehow; read from the
// update's own bytes, each is refused, without a crash and within bounds,
// and Jan's signature does not hold over it.
TEST_F(SignatureRevisions, MalformedCrossReferenceUpdatesNeverPass) {
  const Octets jan_signed = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const auto xref_stream = [&](const std::string& dict, const std::string& rows) {
    return test::with_raw_update(jan_signed, {}, [&](const auto&, std::size_t previous) {
      return "43 0 obj\n<< /Type /XRef /Size 44 /Root 1 0 R /Prev " + std::to_string(previous) + " " + dict +
             " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    });
  };
  const auto table = [&](const std::string& section) {
    return test::with_raw_update(jan_signed, {}, [&](const auto&, std::size_t previous) {
      return section + "trailer\n<< /Size 44 /Root 1 0 R /Prev " + std::to_string(previous) + " >>\n";
    });
  };
  const struct {
    const char* what;
    Octets file;
  } cases[] = {
      {"fields wider than eight octets", xref_stream("/W [9 9 9]", std::string(27, '\x01'))},
      {"fewer rows than its /Index names", xref_stream("/W [1 4 2] /Index [4 1000000]", std::string(7, '\x01'))},
      {"an /Index past the largest object number",
       xref_stream("/W [1 4 2] /Index [9223372036854775807 1]", std::string("\x01\0\0\0\0\0\0", 7))},
      {"a filter that does not decode", xref_stream("/W [1 4 2] /Filter /FlateDecode", "geen zlib")},
      {"a table that names more entries than it holds", table("xref\n4 999999999999\n0000000010 00000 n\r\n")},
      {"a table whose entry points nowhere", table("xref\n4 1\n9999999999 00000 n\r\n")},
      {"a table whose /Prev leads to itself",
       test::with_raw_update(jan_signed, {}, [&](const auto&, std::size_t) {
         return "xref\n40 1\n0000000010 00000 n\r\ntrailer\n<< /Size 44 /Root 1 0 R /Prev " +
                std::to_string(jan_signed.size()) + " >>\n";
       })},
  };
  auto before = load_pdf(jan_signed, true);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<QPDF>>(before));
  for (const auto& c : cases) {
    auto after = load_pdf(c.file);  // repaired where it must be
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<QPDF>>(after)) << c.what;
    EXPECT_FALSE(updates_read_one_way(c.file, jan_signed.size(), *std::get<std::unique_ptr<QPDF>>(before),
                                      *std::get<std::unique_ptr<QPDF>>(after)))
        << c.what;
    EXPECT_NE(later_updates(c.file, jan_signed.size()), LaterUpdates::signingOnly) << c.what;
    EXPECT_EQ(read_back(c.file).at(0).check, PdfSignatureCheck::changedAfter) << c.what;
  }
}

// Many fields that share one signature value are one signature: each gets
// the verdict of the first, which was checked once.
TEST_F(SignatureRevisions, FieldsSharingOneSignatureShareItsVerdict) {
  const Octets pdf = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const std::vector<RawSignature> raw = test::pdfium_report(pdf).signatures;
  ASSERT_EQ(raw.size(), 1u);
  RawSignature changed = raw[0];
  changed.byte_range[3] -= 1;
  const std::vector<RawSignature> many = {raw[0], raw[0], changed, raw[0]};
  EXPECT_EQ(check_signatures(pdf, many), (std::vector<PdfSignatureCheck>{PdfSignatureCheck::valid,
                                                                        PdfSignatureCheck::valid,
                                                                        PdfSignatureCheck::changed,
                                                                        PdfSignatureCheck::valid}));
}

}  // namespace
}  // namespace folvane::lock
