// What a signature over an earlier revision vouches for: files that grow by
// incremental updates, signed in turn by `openssl cms` with certificates of
// a test PKI that the user's database (made by certutil) trusts. A signature
// holds for the file shown only while every later update adds nothing but
// signing; pdfsig on the same database judges each signature and the
// signers' certificates, but not what the updates after it change.
#include <gtest/gtest.h>

#include <string>

#include "lock/later_updates.h"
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

  Octets signed_by(const Octets& pdf, int index, const pki::Party& by, const std::string& options = "") {
    return test::with_signature(pdf, index, [&](const Octets& covered) {
      return test::proef::openssl_cms(p, by, covered, "ondertekening-" + std::to_string(index), {}, options);
    });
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
// adds. Each case appends one update to Jan's signed file.
TEST_F(SignatureRevisions, LaterUpdatesMayAddOnlySigning) {
  const Octets jan_signed = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const std::size_t end = jan_signed.size();
  const std::string annots_with_note = test::page_dict({10, 30});
  const struct {
    const char* what;
    Octets file;
    LaterUpdates want;
  } cases[] = {
      {"a second signature", signed_by(jan_signed, 1, piet), LaterUpdates::signingOnly},
      {"an object nothing refers to", test::with_update(jan_signed, {{40, "(los)"}}), LaterUpdates::signingOnly},
      {"the page's text replaced", test::with_update(jan_signed, {{4, test::text_stream(kForged)}}),
       LaterUpdates::changed},
      {"the font replaced",
       test::with_update(jan_signed, {{5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}}),
       LaterUpdates::changed},
      {"a note added to the page",
       test::with_update(jan_signed, {{3, annots_with_note},
                                      {30, "<< /Type /Annot /Subtype /FreeText /Rect [0 0 300 50] "
                                           "/Contents (Vervalst) /DA (/Helv 12 Tf 0 g) >>"}}),
       LaterUpdates::changed},
      {"the page's size changed",
       [&] {
         std::string page = test::page_dict({10});
         page.replace(page.find("400 200"), 7, "400 900");
         return test::with_update(jan_signed, {{3, page}});
       }(),
       LaterUpdates::changed},
      {"Jan's widget taken off the page", test::with_update(jan_signed, {{3, test::page_dict({})}}),
       LaterUpdates::changed},
      {"Jan's field made a text field",
       test::with_update(jan_signed, {{10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Handtekening 1) /V (x) "
                                           "/F 4 /Rect [0 0 300 50] /P 3 0 R >>"}}),
       LaterUpdates::changed},
      {"an update whose cross-reference points wrong",
       [&] {
         Octets file = test::with_update(jan_signed, {{40, "(los)"}});
         char& digit = reinterpret_cast<char&>(file[file.size() - 8]);  // the last startxref's last digit
         digit = digit == '9' ? '1' : '9';
         return file;
       }(),
       LaterUpdates::unreadable},
  };
  for (const auto& c : cases) EXPECT_EQ(later_updates(c.file, end), c.want) << c.what;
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
