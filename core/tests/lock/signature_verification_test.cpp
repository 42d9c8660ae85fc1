// Whether a document's signatures hold for the file as it is, and why not:
// files signed by OpenSSL and read by PDFium, changed after signing, and
// signatures made by the test over byte ranges that leave more than their
// own /Contents out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/pki.h"
#include "lock/signature_verification.h"
#include "pdf_fixtures.h"
#include "pdfium_report.h"

namespace folvane::lock {
namespace {

namespace pki = test::pki;
using test::Octets;
using bridge::PdfSignatureCheck;

pki::Party signer(const char* kind, const char* name, const pki::Party* issuer = nullptr, bool key_id = false) {
  return pki::make_party(
      kind,
      [&](pki::CertRecipe& recipe) {
        recipe.subject = {pki::cn(name)};
        recipe.serial = 11;
        recipe.subject_key_id = key_id;
      },
      issuer);
}

// A one-page file with one signature field signed over its byte range.
Octets signed_pdf(const pki::Party& by, const std::vector<X509*>& chain = {}, unsigned flags = 0) {
  test::SignatureFieldRecipe field;
  field.sign = [&](const Octets& covered) {
    return pki::openssl_cms_sign(by.cert.get(), by.key.get(), chain, covered, flags);
  };
  field.time = "D:20250102030405Z";
  return test::pdf_with_signature_fields({field});
}

std::size_t find(const Octets& file, const std::string& text, std::size_t from = 0) {
  const auto it = std::search(file.begin() + static_cast<std::ptrdiff_t>(from), file.end(), text.begin(), text.end());
  EXPECT_NE(it, file.end()) << text;
  return static_cast<std::size_t>(it - file.begin());
}

Octets with_text(Octets file, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

// The file's only signature as PDFium reports it.
RawSignature reported(const Octets& file) {
  const test::PdfiumReport report = test::pdfium_report(file);
  EXPECT_EQ(report.signatures.size(), 1u);
  return report.signatures.empty() ? RawSignature{} : report.signatures[0];
}

// A /Contents run "<00…>" in `file` (the first one from `from`): the offsets
// of "<" and of the octet after ">".
struct Hole {
  std::size_t begin = 0, end = 0;
};
Hole hole_in(const Octets& file, std::size_t from = 0) {
  const std::size_t begin = find(file, "/Contents <", from) + 10;
  return {begin, find(file, ">", begin) + 1};
}

// Signs the given ranges of `file` (offset, length pairs) with `by`, writes
// the container into the hole, and answers the signature with that byte
// range, as PDFium would report it.
RawSignature sign_ranges(Octets& file, Hole hole, const std::vector<std::int64_t>& range, const pki::Party& by) {
  Octets covered;
  for (std::size_t i = 0; i + 1 < range.size(); i += 2) {
    const auto from = file.begin() + range[i];
    covered.insert(covered.end(), from, from + range[i + 1]);
  }
  Octets contents = pki::openssl_cms_sign(by.cert.get(), by.key.get(), {}, covered);
  const std::size_t digits = hole.end - hole.begin - 2;
  EXPECT_LE(2 * contents.size(), digits);
  static const char* hex = "0123456789ABCDEF";
  for (std::size_t k = 0; k < contents.size(); ++k) {
    file[hole.begin + 1 + 2 * k] = static_cast<std::uint8_t>(hex[contents[k] >> 4]);
    file[hole.begin + 2 + 2 * k] = static_cast<std::uint8_t>(hex[contents[k] & 15]);
  }
  contents.resize(digits / 2, 0);  // the zero fill, as PDFium hands it over
  return RawSignature{contents, "", "", range};
}

TEST(SignatureVerification, FilesAsSignedAndAsChanged) {
  const pki::Party anna = signer("RSA", "Anna Smit");
  const pki::Party root = signer("P-256", "Stichting Test Root");
  const pki::Party piet = signer("P-256", "Piet Jansen", &root, true);

  const Octets rsa = signed_pdf(anna);
  const Octets ec = signed_pdf(piet, {root.cert.get()}, CMS_USE_KEYID);
  const Octets without_certificates = signed_pdf(anna, {}, CMS_NOCERTS);
  const std::size_t media_box = find(rsa, "/MediaBox [0 0 200 200]");
  const Hole hole = hole_in(rsa);
  const std::size_t after_hole = find(rsa, "endobj", hole.end);
  // The last octet of the container's signature value, in the hex run.
  const RawSignature as_signed = reported(rsa);
  std::size_t container_size = as_signed.contents.size();
  while (container_size > 0 && as_signed.contents[container_size - 1] == 0) --container_size;
  const std::size_t last_digit = hole.begin + 2 * container_size;
  const char changed_digit = rsa[last_digit] == 'A' ? 'B' : 'A';

  // Byte ranges that leave more or other octets out than the /Contents run,
  // each signed by a real signature over just those octets.
  const auto n = static_cast<std::int64_t>(rsa.size());
  const auto a = static_cast<std::int64_t>(hole.begin), c = static_cast<std::int64_t>(hole.end);
  Octets template_file = rsa;
  std::fill(template_file.begin() + a + 1, template_file.begin() + c - 1, '0');
  struct Ranged {
    const char* what;
    std::vector<std::int64_t> range;
    PdfSignatureCheck want;
  };
  const Ranged ranged[] = {
      {"the whole file but the /Contents run", {0, a, c, n - c}, PdfSignatureCheck::valid},
      {"the first octet left out", {1, a - 1, c, n - c}, PdfSignatureCheck::badByteRange},
      // The octets before its end are no revision that can be read.
      {"the last ten octets left out", {0, a, c, n - c - 10}, PdfSignatureCheck::changedAfter},
      {"the octet before the /Contents run left out", {0, a - 1, c, n - c}, PdfSignatureCheck::badByteRange},
      {"the closing digits of the /Contents run left out", {0, a, c - 3, n - c + 3}, PdfSignatureCheck::badByteRange},
      {"three ranges", {0, a, c, n - c - 10, n - 10, 10}, PdfSignatureCheck::badByteRange},
  };

  struct Case {
    std::string what;
    Octets file;
    RawSignature signature;
    PdfSignatureCheck want;
  };
  std::vector<Case> cases = {
      {"RSA signer", rsa, reported(rsa), PdfSignatureCheck::valid},
      {"EC signer by key identifier, with its root", ec, reported(ec), PdfSignatureCheck::valid},
      {"a digit of the page size changed, same length", with_text(rsa, media_box + 15, "3"),
       reported(with_text(rsa, media_box + 15, "3")), PdfSignatureCheck::changed},
      {"an octet after the /Contents run changed", with_text(rsa, after_hole, "E"), reported(rsa),
       PdfSignatureCheck::changed},
      // Without a cross-reference section no reader takes the object up:
      // the file shows what was signed.
      {"an object appended without a cross-reference section", [&] {
         Octets longer = rsa;
         const std::string update = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n%%EOF\n";
         longer.insert(longer.end(), update.begin(), update.end());
         return longer;
       }(),
       reported(rsa), PdfSignatureCheck::valid},
      {"the container's signature value changed", with_text(rsa, last_digit, std::string(1, changed_digit)),
       reported(with_text(rsa, last_digit, std::string(1, changed_digit))), PdfSignatureCheck::badSignature},
      {"a container without the signer's certificate", without_certificates, reported(without_certificates),
       PdfSignatureCheck::noCertificate},
      {"/Contents that is not the hex string the byte range leaves out", rsa,
       RawSignature{{'h', 'a', 'l', 'l', 'o'}, "", "", as_signed.byte_range}, PdfSignatureCheck::badByteRange},
      {"/Contents that is no container", with_text(rsa, hole.begin + 1, "0000"),
       [&] {
         RawSignature s = as_signed;
         s.contents[0] = 0;
         s.contents[1] = 0;
         return s;
       }(),
       PdfSignatureCheck::unreadable},
      {"no byte range", rsa, RawSignature{as_signed.contents, "", "", {}}, PdfSignatureCheck::badByteRange},
      {"a byte range past the end of the file", rsa, RawSignature{as_signed.contents, "", "", {0, a, c, n - c + 1}},
       PdfSignatureCheck::badByteRange},
      {"a byte range whose ranges overlap", rsa, RawSignature{as_signed.contents, "", "", {0, c, a, n - a}},
       PdfSignatureCheck::badByteRange},
      {"no file", {}, as_signed, PdfSignatureCheck::unreadable},
      // An empty signature field is unsigned, not a bad signature.
      {"an empty signature field", rsa, RawSignature{}, PdfSignatureCheck::unreadable},
      {"a field whose value has no /Contents", rsa, RawSignature{{}, "", "", as_signed.byte_range},
       PdfSignatureCheck::unreadable},
      {"a field prepared for signing and left unsigned", rsa,
       RawSignature{Octets(as_signed.contents.size(), 0), "", "", {0, 0, 0, 0}}, PdfSignatureCheck::unreadable},
  };
  for (const Ranged& r : ranged) {
    Octets file = template_file;
    RawSignature signature = sign_ranges(file, hole, r.range, anna);
    cases.push_back({r.what, std::move(file), std::move(signature), r.want});
  }

  for (const Case& k : cases) {
    EXPECT_EQ(check_signatures(k.file, {k.signature}), std::vector<PdfSignatureCheck>{k.want}) << k.what;
  }
}

// A file signed again in an update whose cross-reference section no
// reader can follow: the first signature's revision cannot be compared with
// the file, so it no longer holds; the second, over the whole file, does
// while its octets are those signed.
TEST(SignatureVerification, AnUpdateThatCannotBeReadHoldsNoEarlierSignature) {
  const pki::Party anna = signer("RSA", "Anna Smit");
  const pki::Party bert = signer("P-256", "Bert Bos");
  const Octets first = signed_pdf(anna);
  const RawSignature first_signature = reported(first);

  Octets twice = first;
  const std::string update = "7 0 obj\n<< /Type /Sig /Contents <" + std::string(8192, '0') +
                             "> >>\nendobj\nxref\n0 0\ntrailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n0\n%%EOF\n";
  twice.insert(twice.end(), update.begin(), update.end());
  const Hole hole = hole_in(twice, first.size());
  const auto n = static_cast<std::int64_t>(twice.size());
  const auto a = static_cast<std::int64_t>(hole.begin), c = static_cast<std::int64_t>(hole.end);
  const RawSignature second_signature = sign_ranges(twice, hole, {0, a, c, n - c}, bert);

  Octets second_broken = twice;
  second_broken[static_cast<std::size_t>(c) + 3] ^= 1;

  using enum PdfSignatureCheck;
  const struct {
    const char* what;
    const Octets& file;
    std::vector<RawSignature> signatures;
    std::vector<PdfSignatureCheck> want;
  } cases[] = {
      {"both signatures", twice, {first_signature, second_signature}, {changedAfter, valid}},
      {"the first signature alone", twice, {first_signature}, {changedAfter}},
      {"the second signature no longer holds", second_broken, {first_signature, second_signature},
       {changedAfter, changed}},
  };
  for (const auto& k : cases) EXPECT_EQ(check_signatures(k.file, k.signatures), k.want) << k.what;
}

}  // namespace
}  // namespace folvane::lock
