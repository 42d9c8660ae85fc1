// Signature values checked on a thread of their own while a reading of the
// form meets them: the records handed out are the ones signature_list makes
// of the values asked for, whichever of them were checked ahead, met twice
// or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/pki.h"
#include "lock/signature_list.h"
#include "lock/signatures_checked_ahead.h"
#include "pdf_fixtures.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

namespace pki = test::pki;
using test::Octets;

pki::Party signer(const char* name) {
  return pki::make_party("P-256", [&](pki::CertRecipe& recipe) { recipe.subject = {pki::cn(name)}; });
}

TEST(SignaturesCheckedAhead, RecordsAreThoseOfTheValuesAskedFor) {
  const pki::Party jan = signer("Jan de Vries"), els = signer("Els Bakker");
  std::vector<test::SignatureFieldRecipe> fields(2);
  const auto by = [](const pki::Party& p) {
    return [&p](const Octets& covered) { return pki::openssl_cms_sign(p.cert.get(), p.key.get(), {}, covered, 0); };
  };
  fields[0].sign = by(jan);
  fields[1].sign = by(els);
  fields[1].reason = "Gezien";
  const Octets pdf = test::pdf_with_signature_fields(fields);
  const std::vector<RawSignature> read = test::pdfium_report(pdf).signatures;
  ASSERT_EQ(read.size(), 2u);
  const RawSignature& a = read[0];
  const RawSignature& b = read[1];
  // Els's value over another byte range: the same /Contents, another verdict.
  RawSignature moved = b;
  moved.byte_range[3] -= 1;

  struct Case {
    const char* what;
    std::vector<RawSignature> ahead, asked;
  };
  const std::vector<Case> cases = {
      {"one checked ahead, the others here", {a}, {b, a, moved}},
      {"met twice, asked once", {a, a, b}, {a}},
      {"none checked ahead", {}, {a, b}},
      {"checked ahead but not asked for", {moved, a}, {b}},
      {"asked twice", {b}, {b, a, b}},
      {"nothing asked", {a}, {}},
  };
  // Els signed last, over Jan's run too: only hers verifies.
  const bridge::List<bridge::PdfSignatureInfo> whole = signature_list({a, b, moved}, pdf);
  EXPECT_EQ(whole[0].signer, std::optional<std::string>("Jan de Vries"));
  EXPECT_TRUE(whole[1].verified);
  EXPECT_FALSE(whole[2].verified);
  for (const Case& c : cases) {
    SignaturesCheckedAhead checks(pdf);
    for (const RawSignature& value : c.ahead) checks.add(value);
    EXPECT_EQ(checks.records(c.asked), signature_list(c.asked, pdf)) << c.what;
  }
}

}  // namespace
}  // namespace folvane::lock
