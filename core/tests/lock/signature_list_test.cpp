// The signature records of a document: signer from the CMS certificates,
// display date and reason, on files signed by OpenSSL and read by PDFium,
// and on the values PDFium hands over.
#include <gtest/gtest.h>

#include "der/cms_signature.h"
#include "fixtures/hex.h"
#include "fixtures/pki.h"
#include "lock/signature_list.h"
#include "lock/signer_certificate.h"
#include "pdf_fixtures.h"
#include "pdfium_report.h"
#include "sign/certificate.h"

namespace folvane::lock {
namespace {

namespace pki = test::pki;
using test::Octets;

using Signer = pki::Party;

Signer make_signer(const char* kind, std::vector<pki::NameEntry> subject, const Signer* issuer = nullptr,
                   long serial = 7, bool key_id = false) {
  return pki::make_party(
      kind,
      [&](pki::CertRecipe& recipe) {
        // The subject is moved out of the parameter, so this callback can fill only one recipe.
        recipe.subject = std::move(subject);
        recipe.serial = serial;
        recipe.subject_key_id = key_id;
      },
      issuer);
}

// Gives the expected value the optional type of the record's fields. An empty string here means
// present but empty, which differs from std::nullopt.
std::optional<std::string> text(const char* s) { return std::string(s); }

TEST(SignatureList, FileSignedByOpenSsl) {
  // The organisation stands before the common name, so the test also shows that the signer's name
  // is the common name and not simply the first entry of the subject.
  const Signer rsa = make_signer("RSA", {pki::org("Folvane BV"), pki::cn("Ana\xC3\xAFs de Vries")});
  const Signer root = make_signer("P-256", {pki::cn("Stichting Test Root")}, nullptr, 1);
  const Signer ec = make_signer("P-256", {pki::country("NL"), pki::cn("Piet Jansen")}, &root, 4242);

  test::SignatureFieldRecipe first;
  // Without signed attributes: no signing time stated, the /M shows.
  first.sign = [&](const Octets& covered) {
    return pki::openssl_cms_sign(rsa.cert.get(), rsa.key.get(), {}, covered, CMS_NOATTR);
  };
  first.time = "D:20240305143007+01'00'";
  first.reason = "Akkoord \xE2\x80\x93 getekend";
  test::SignatureFieldRecipe second;
  second.sign = [&](const Octets& covered) {
    // The root's certificate goes into the container beside the signer's, so the reader has to
    // choose between two.
    return pki::openssl_cms_sign(ec.cert.get(), ec.key.get(), {root.cert.get()}, covered, CMS_NOATTR);
  };
  second.time = "D:20241231235900Z";
  const Octets pdf = test::pdf_with_signature_fields({first, second});

  const test::PdfiumReport report = test::pdfium_report(pdf);
  ASSERT_EQ(report.signature_count, 2);
  const auto list = signature_list(report.signatures);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].signer, text("Ana\xC3\xAFs de Vries"));
  // The hour stays as /M writes it, with its offset shown behind it. Nothing is converted to UTC
  // and the seconds are dropped: 14:30:07 at +01'00' reads as 14:30 (UTC+01:00).
  EXPECT_EQ(list[0].date, text("05-03-2024 14:30 (UTC+01:00)"));
  EXPECT_EQ(list[0].reason, text("Akkoord \xE2\x80\x93 getekend"));
  EXPECT_EQ(list[1].signer, text("Piet Jansen")) << "the signer's certificate, not the root beside it";
  EXPECT_EQ(list[1].date, text("31-12-2024 23:59 UTC"));
  EXPECT_EQ(list[1].reason, std::nullopt);
}

// A container from our own writer, whose certificates keep the given order.
Octets container(const std::vector<Octets>& chain, const Signer& signer) {
  // Only the issuer and serial number are taken from the signer. The chain is given separately, so
  // a test can name a signer whose certificate is not in the container.
  const auto info = sign::parse_certificate(signer.der);
  EXPECT_TRUE(info.has_value());
  der::CmsSignatureParts parts;
  // One contentType attribute (id-data).
  const Octets attributes =
      test::hex("31 1A 30 18 06 09 2A 86 48 86 F7 0D 01 09 03 31 0B 06 09 2A 86 48 86 F7 0D 01 07 01");
  // These octets are no real signature value. The signer's name is found without verifying one.
  const Octets signature = test::hex("01 02 03");
  parts.signed_attributes = attributes;
  parts.signature = signature;
  parts.chain = chain;
  parts.issuer_element = info->issuer_element;
  parts.serial_element = info->serial_element;
  return *der::build_cms_signature(parts);
}

TEST(SignatureList, SignerFromCertificates) {
  const Signer root = make_signer("P-256", {pki::cn("Stichting Test Root")}, nullptr, 1);
  // The last argument adds a subject key identifier, which CMS_USE_KEYID needs to name the signer
  // by it.
  const Signer jan = make_signer("P-256", {pki::cn("Jan de Vries")}, &root, 99, true);
  const Signer nameless = make_signer("P-256", {}, &root, 100);
  const Signer nameless_self = make_signer("P-256", {}, nullptr, 101);
  const Octets data = {'d', 'a', 't', 'a'};
  const Octets by_key_id = pki::openssl_cms_sign(jan.cert.get(), jan.key.get(), {root.cert.get()}, data, CMS_USE_KEYID);
  const Octets garbage_certificate = test::hex("30 03 02 01 05");

  Octets zero_filled = container({root.der, jan.der}, jan);
  // Imitates a /Contents string reserved larger than its container and padded with zeros. The
  // reader must stop at the length the container itself states.
  zero_filled.resize(zero_filled.size() + 4000, 0);
  Octets cut = container({root.der, jan.der}, jan);
  // Half the octets are gone, so the length in the outer header reaches past the end of the data.
  cut.resize(cut.size() / 2);

  const struct {
    const char* what;
    Octets contents;
    // An empty string means that the signer's certificate was found but has no name. std::nullopt
    // means that no certificate could be tied to the signature; another one from the container is
    // never put in its place.
    std::optional<std::string> signer;
  } cases[] = {
      {"issuer and serial pick the signer after the root", container({root.der, jan.der}, jan), text("Jan de Vries")},
      {"zero fill after the container is ignored", zero_filled, text("Jan de Vries")},
      {"signer by key identifier: its own certificate, not the first", by_key_id, text("Jan de Vries")},
      {"no certificates", pki::openssl_cms_sign(jan.cert.get(), jan.key.get(), {}, data, CMS_NOCERTS), std::nullopt},
      {"matched certificate with an empty subject", container({root.der, nameless.der}, nameless), text("")},
      {"unmatched: no other certificate stands in", container({nameless_self.der, jan.der}, root), std::nullopt},
      {"an unreadable certificate: the container is not read", container({garbage_certificate, jan.der}, jan),
       std::nullopt},
      {"cut-off container", cut, std::nullopt},
      {"not a container", Octets{'h', 'a', 'l', 'l', 'o'}, std::nullopt},
      {"outer element without [0]", test::hex("30 06 06 01 01 31 01 00"), std::nullopt},
      {"empty /Contents", {}, std::nullopt},
      {"only zero fill", Octets(64, 0), std::nullopt},
  };
  std::vector<RawSignature> raw;
  for (const auto& c : cases) raw.push_back({c.contents, "", ""});
  const auto list = signature_list(raw);
  // The loop below uses one index for both the list and the cases, so a dropped entry would pair
  // results with the wrong case.
  ASSERT_EQ(list.size(), std::size(cases)) << "every signature object gives an entry";
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].signer, cases[i].signer) << cases[i].what;
    // No /M: a date only where the container states its signing time.
    EXPECT_EQ(list[i].date.has_value(), signer_certificate(cases[i].contents).signing_time.has_value()) << cases[i].what;
    EXPECT_EQ(list[i].reason, std::nullopt) << cases[i].what;
  }
}

// Cut and altered containers are read within their bounds and still give
// one entry each.
TEST(SignatureList, DamagedContainersStayInBounds) {
  const Signer root = make_signer("P-256", {pki::cn("Stichting Test Root")}, nullptr, 1);
  const Signer jan = make_signer("P-256", {pki::cn("Jan de Vries")}, &root, 99);
  const Octets whole = container({root.der, jan.der}, jan);
  std::vector<RawSignature> raw;
  // Every proper prefix, from no octets up to one short of the whole. These come first in raw, so
  // the index of an entry is also the length of its cut.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    raw.push_back({Octets(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), "", ""});
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // In a DER length octet, 0x80 is the indefinite form, 0x84 announces four more length octets
    // and 0xFF is reserved, so these values probe the length arithmetic at every position.
    for (std::uint8_t v : {0x00, 0x80, 0x84, 0xFF}) {
      Octets damaged = whole;
      damaged[i] = v;
      raw.push_back({damaged, "", ""});
    }
  }
  const auto list = signature_list(raw);
  ASSERT_EQ(list.size(), raw.size());
  // Only the cuts must lose their signer. A changed octet may equal the original or fall outside
  // what the lookup reads, so those entries are only counted. A container of 1000 octets gives
  // 5000 entries, of which the first 1000 are checked here.
  for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_EQ(list[n].signer, std::nullopt) << "cut at " << n;
}

TEST(SignatureList, DateAndReasonTexts) {
  using namespace std::string_literals;
  // NULs around a text are stripped, and a text of nothing but NULs counts as absent, while a
  // single space is kept as a reason. An octet that is not UTF-8 becomes U+FFFD. A date that is
  // present but names no moment, such as month 13, reads as onbekend. The UTF-16 literal is split
  // into pieces because a digit straight after \0 would be read as part of the octal escape.
  const struct {
    // The s suffix in the rows keeps embedded NULs; a plain literal would end at the first one.
    std::string time, reason;
    std::optional<std::string> date, reason_text;
  } cases[] = {
      {"D:20240305143007Z", "Akkoord", text("05-03-2024 14:30 UTC"), text("Akkoord")},
      {"\0D:20240305143007-05'00'\0\0"s, "\0Gezien\0"s, text("05-03-2024 14:30 (UTC-05:00)"), text("Gezien")},
      {"\0\0"s, "\0"s, std::nullopt, std::nullopt},
      // A date that names no moment is unknown, never digits that are no date.
      {"gisteren", " ", text("onbekend"), text(" ")},
      {"D:2024", "caf\xE9", text("onbekend"), text("caf\xEF\xBF\xBD")},
      {"D:99999999999999+99'99'", "", text("onbekend"), std::nullopt},
      {"D:20261314256100+01'00'", "", text("onbekend"), std::nullopt},
      // /M written as a UTF-16BE text string behind its byte order mark
      {"\xFE\xFF\0D\0:\0" "2\0" "0\0" "2\0" "4\0" "0\0" "3\0" "0\0" "5\0" "1\0" "4\0" "3\0" "0\0Z"s, "",
       text("05-03-2024 14:30 UTC"), std::nullopt},
  };
  for (const auto& c : cases) {
    // The contents are empty, so no signing time can come from a container and the date rests on
    // /M alone.
    const auto list = signature_list({RawSignature{{}, c.time, c.reason}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, c.date) << c.time;
    EXPECT_EQ(list[0].reason, c.reason_text) << c.reason;
  }
}

}  // namespace
}  // namespace folvane::lock
