// What a signature over an earlier revision vouches for is what the window
// draws: files signed by Jan de Vries (and after him by Piet Jansen and
// Klaas Smit, whom the user's database trusts as well), each grown by one
// update that changes the drawn page by a route the objects alone let
// pass, or by one that changes nothing drawn. Each file goes the way an
// opened document goes: its signatures checked over their byte ranges and
// revisions, its pages drawn and compared with each signed revision, its
// signers checked against the user's database, all settled into the
// document's signature entry. pdftoppm tells independently whether the
// page is drawn differently from Jan's revision.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "fixtures/pdfium_in_process.h"
#include "lock/drawn_revision_check.h"
#include "lock/lock_registry.h"
#include "lock/signature_list.h"
#include "drawn_forgeries.h"
#include "pdf_updates.h"
#include "pdfium_report.h"
#include "proef_pki.h"

namespace folvane::lock {
namespace {

namespace pki = test::pki;
using bridge::PdfSignatureCheck;
using test::Octets;

const std::string kInvoice = "Betaal 100 EUR aan Jan de Vries";
const std::string kForged = "Betaal 1.000.000 EUR aan de vervalser";

using test::appearance;

const std::string kCover = test::page_cover(kForged);

std::string with_info_in_trailer(const Octets& file) {
  std::string text(file.begin(), file.end());
  const std::size_t at = text.rfind("/Root 1 0 R /Prev");
  text.insert(at + 11, " /Info 40 0 R");
  return text;
}

// `pdf` with an update holding `objects` whose trailer names /Info 40.
Octets with_info(const Octets& pdf, const std::map<int, std::string>& objects) {
  const std::string text = with_info_in_trailer(test::with_update(pdf, objects));
  return Octets(text.begin(), text.end());
}

struct Settled {
  std::vector<PdfSignatureCheck> checks;
  std::vector<bool> trusted;
};

// The file as an opened document reads it: the checks of its signatures,
// the comparison of its drawn pages and the trust check, settled into a
// registry entry as the engine settles them.
Settled open_as_document(const Octets& pdf) {
  const std::vector<RawSignature> raw = test::pdfium_report(pdf).signatures;
  auto list = signature_list(raw, pdf);
  const std::vector<SignerCheck> checks = signer_checks(raw, list);
  std::vector<bool> changed_after;
  const pdfium::Pdfium& api = test::pdfium_api();  // bound before its lock is taken
  {
    std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
    changed_after = drawn_changed_after(api, pdf, raw, list);
  }
  const std::uint32_t doc = 7001;
  const std::uint64_t ticket = new_trust_ticket();
  register_signatures(doc, std::move(list), true, false, ticket);
  if (!changed_after.empty()) await_drawn_check(ticket);
  const std::optional<SignerTrust> trust = SignerTrust::of_user();
  EXPECT_TRUE(trust.has_value());
  if (trust) settle_signer_trust(ticket, trust_answers(checks, *trust));
  if (!changed_after.empty()) settle_drawn_check(ticket, changed_after);
  Settled out;
  for (const bridge::PdfSignatureInfo& s : signature_state(doc).signatures) {
    out.checks.push_back(s.check);
    out.trusted.push_back(s.trusted);
  }
  forget_document(doc);
  return out;
}

// The first page of `pdf` as pdftoppm draws it at 72 dpi, as PNG octets.
Octets pdftoppm_page(const test::proef::ProefPki& p, const Octets& pdf, const std::string& name) {
  const auto file = p.dir() / (name + ".pdf");
  pki::write_file(file, pdf);
  const auto png = p.dir() / name;
  test::proef::run_checked("pdftoppm -r 72 -png -f 1 -l 1 -singlefile '" + file.string() + "' '" + png.string() + "'");
  return test::read_file(png.string() + ".png");
}

class DrawnRevisions : public ::testing::Test {
 protected:
  test::proef::ProefPki p;
  pki::Party jan = test::proef::leaf("Jan de Vries", 500, p.root);
  pki::Party piet = test::proef::leaf("Piet Jansen", 501, p.root);
  pki::Party klaas = test::proef::leaf("Klaas Smit", 502, p.root);

  Octets signed_by(const Octets& pdf, int index, const pki::Party& by, const std::string& look = "/Rect [0 0 0 0]",
                   const std::map<int, std::string>& more = {}) {
    return test::with_signature(
        pdf, index,
        [&](const Octets& covered) {
          return test::proef::openssl_cms(p, by, covered, "teken-" + std::to_string(++signings_));
        },
        look, more);
  }

 private:
  int signings_ = 0;
};

constexpr PdfSignatureCheck kValid = PdfSignatureCheck::valid;
constexpr PdfSignatureCheck kChangedAfter = PdfSignatureCheck::changedAfter;

// Each update after Jan's signature: those that change what the page shows
// leave Jan's signature changedAfter, whatever route they take; those that
// change nothing shown, or add a later signer's widget over the blank page,
// keep it. A later signature that holds keeps its signer confirmed.
TEST_F(DrawnRevisions, WhatTheWindowDrawsDecides) {
  const Octets invoice = test::text_page_pdf(kInvoice);
  const Octets jan_signed = signed_by(invoice, 0, jan);
  const Octets jan_noted =
      signed_by(test::noted_page_pdf(kInvoice, kForged), 0, jan, "/Rect [0 0 0 0]", {{3, test::noted_page_signed()}});
  const std::string small_widget = "/Rect [250 10 390 50] /AP << /N 40 0 R >>";
  const std::string small_look = appearance(140, 40, "BT /F1 10 Tf 4 15 Td (Piet Jansen) Tj ET");
  const Octets piet_small = signed_by(jan_signed, 1, piet, small_widget, {{40, small_look}});

  const struct {
    const char* what;
    Octets file;
    std::size_t jan_end;  // where Jan's revision ends
    std::vector<PdfSignatureCheck> want;
    bool drawn_differently;  // pdftoppm's page differs from Jan's revision's
  } cases[] = {
      {"(d) Jan's widget made page-size with another appearance",
       test::with_update(jan_signed, {{10, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Handtekening 1) /V 11 0 R "
                                           "/F 4 /Rect [0 0 400 200] /AP << /N 41 0 R >> /P 3 0 R >>"},
                                      {41, kCover}}),
       jan_signed.size(), {kChangedAfter}, true},
      {"(e) an unsigned signature field whose appearance covers the page",
       test::with_update(jan_signed, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 20 0 R] "
                                          "/SigFlags 3 >> >>"},
                                      {3, test::page_dict({10, 20})},
                                      {20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Leeg) /F 4 "
                                           "/Rect [0 0 400 200] /AP << /N 21 0 R >> /P 3 0 R >>"},
                                      {21, kCover}}),
       // PDFium lists the empty field among the signatures: unsigned, so
       // there is nothing to read.
       jan_signed.size(), {kChangedAfter, PdfSignatureCheck::unreadable}, true},
      {"(f) a trusted second signer whose widget covers the page",
       signed_by(jan_signed, 1, piet, "/Rect [0 0 400 200] /AP << /N 40 0 R >>", {{40, kCover}}),
       jan_signed.size(), {kChangedAfter, kValid}, true},
      {"a second signer whose widget lies over Jan's text",
       signed_by(jan_signed, 1, piet, "/Rect [10 90 250 120] /AP << /N 40 0 R >>",
                 {{40, appearance(240, 30, "BT /F1 10 Tf 4 10 Td (Piet Jansen) Tj ET")}}),
       jan_signed.size(), {kChangedAfter, kValid}, true},
      {"(g) the box drawn under the FreeText it covered",
       test::annotations_reordered(jan_noted), jan_noted.size(), {kChangedAfter}, true},
      {"a second signer with a small widget over the blank page", piet_small, jan_signed.size(), {kValid, kValid},
       true},
      {"a third signer with a widget over the blank page too",
       signed_by(piet_small, 2, klaas, "/Rect [250 150 390 190] /AP << /N 42 0 R >>",
                 {{42, appearance(140, 40, "BT /F1 10 Tf 4 15 Td (Klaas Smit) Tj ET")}}),
       jan_signed.size(), {kValid, kValid, kValid}, true},
  };
  for (const auto& c : cases) {
    const Settled got = open_as_document(c.file);
    EXPECT_EQ(got.checks, c.want) << c.what;
    for (std::size_t i = 0; i < got.checks.size(); ++i) {
      EXPECT_EQ(got.trusted[i], got.checks[i] == kValid) << c.what << " " << i;
    }
    const Octets jan_revision(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(c.jan_end));
    EXPECT_EQ(pdftoppm_page(p, jan_revision, "jan") != pdftoppm_page(p, c.file, "geheel"), c.drawn_differently)
        << c.what;
  }
}

// Updates that other signing programs write beside a signature, which the
// comparison of the objects judges on its own: the drawn pages agree, so
// the drawing does not hold Jan's signature against them.
TEST_F(DrawnRevisions, UpdatesThatDrawNothingNewPassTheDrawnCheck) {
  const Octets jan_signed = signed_by(test::text_page_pdf(kInvoice), 0, jan);
  const struct {
    const char* what;
    Octets file;
  } cases[] = {
      {"a font added to the form's default resources",
       test::with_update(jan_signed, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /SigFlags 3 "
                                          "/DR << /Font << /Helv 40 0 R >> >> >> >>"},
                                      {40, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}})},
      {"the document information's /ModDate and /Producer set",
       with_info(jan_signed, {{40, "<< /Producer (Ander programma) /ModDate (D:20260301000000Z) >>"}})},
  };
  for (const auto& c : cases) {
    const std::vector<RawSignature> raw = test::pdfium_report(c.file).signatures;
    ASSERT_EQ(raw.size(), 1u) << c.what;
    // As the comparison of the objects lets it through.
    bridge::List<bridge::PdfSignatureInfo> records(1);
    records[0].check = kValid;
    records[0].verified = true;
    const pdfium::Pdfium& api = test::pdfium_api();
    std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
    EXPECT_EQ(drawn_changed_after(api, c.file, raw, records), std::vector<bool>{false}) << c.what;
    EXPECT_EQ(pdftoppm_page(p, Octets(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(jan_signed.size())),
                            "jan"),
              pdftoppm_page(p, c.file, "geheel"))
        << c.what;
  }
}

}  // namespace
}  // namespace folvane::lock
