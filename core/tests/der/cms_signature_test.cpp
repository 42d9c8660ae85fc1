// The signed attributes and the CMS SignedData octet for octet, and real
// signatures made with them that OpenSSL's cms -verify accepts.
#include <gtest/gtest.h>

#include "crypto/sha256.h"
#include "der/cms_signature.h"
#include "der/cms_signed_attributes.h"
#include "der/ecdsa_signature.h"
#include "fixtures/hex.h"
#include "fixtures/pki.h"
#include "sign/certificate.h"

namespace folvane::der {
namespace {

using test::hex;
using test::to_hex;
namespace pki = test::pki;

// Lets the expected octets be written field by field, each with its own note.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The digest from OpenSSL alone, so that expected values do not come from the SHA-256 under test.
// The 32 octets are the fixed length of a SHA-256 digest, which is why the returned length in n is
// not used.
Bytes openssl_sha256(const Bytes& data) {
  Bytes out(32);
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_sha256(), nullptr);
  return out;
}

TEST(SignedAttributes, Octets) {
  const Bytes digest(32, 0x11);
  const Bytes certificate = hex("30 03 02 01 05");
  // The outer length 84 is 132 = 26 + 49 + 57, the three attributes with their headers; above 127
  // it needs the extra 81. The attributes stand in SET OF order, settled here by their second
  // octets: 18, 2F, 37.
  const Bytes expected = join({
      hex("31 81 84"),
      // contentType = id-data
      hex("30 18 06 09 2A 86 48 86 F7 0D 01 09 03 31 0B 06 09 2A 86 48 86 F7 0D 01 07 01"),
      // messageDigest
      hex("30 2F 06 09 2A 86 48 86 F7 0D 01 09 04 31 22 04 20"), digest,
      // signingCertificateV2 { certs { ESSCertIDv2 { certHash } } }
      hex("30 37 06 0B 2A 86 48 86 F7 0D 01 09 10 02 2F 31 28 30 26 30 24 30 22 04 20"),
      openssl_sha256(certificate),
  });
  EXPECT_EQ(to_hex(build_signed_attributes(digest, certificate)), to_hex(expected));
}

TEST(Sha256, MatchesOpenSslOverSeveralRuns) {
  const Bytes a = {'a', 'b'}, b = {'c'};
  crypto::Sha256 h;
  // The hash must not depend on how the message is split: "ab", an empty run and "c" have to give
  // the digest of "abc".
  h.update(a);
  h.update({});
  h.update(b);
  const auto d = h.finish();
  EXPECT_EQ(Bytes(d.begin(), d.end()), openssl_sha256({'a', 'b', 'c'}));
  const auto one = crypto::sha256(Bytes{});
  // The known start of the SHA-256 of no data. Four octets in hex with three spaces between them
  // make 11 characters.
  EXPECT_EQ(to_hex(Bytes(one.begin(), one.end())).substr(0, 11), "E3 B0 C4 42");
}

// The container around small stand-in parts, so every field can be read off.
TEST(CmsSignature, Octets) {
  const Bytes attributes = hex("31 03 02 01 07");
  const Bytes signature = hex("01 02 03");
  const std::vector<Bytes> chain = {hex("30 03 02 01 05"), hex("30 03 02 01 06")};
  const Bytes issuer = hex("30 00");
  const Bytes serial = hex("02 01 09");
  // The two rows differ by the algorithm element: 15 octets for RSA, which carries a NULL
  // parameter, and 12 for ECDSA, which has none. Those three octets carry through every enclosing
  // length, as in 6E against 6B.
  const struct {
    bool ec;
    Bytes algorithm;
    // The headers of ContentInfo, [0], SignedData, signerInfos and SignerInfo.
    const char *content_info, *explicit0, *signed_data, *signer_infos, *signer_info;
  } cases[] = {
      {false, hex("30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00"), "30 6E", "A0 61", "30 5F", "31 32", "30 30"},
      {true, hex("30 0A 06 08 2A 86 48 CE 3D 04 03 02"), "30 6B", "A0 5E", "30 5C", "31 2F", "30 2D"},
  };
  for (const auto& c : cases) {
    // For RSA the fields add up to 3 + 7 + 13 + 5 + 15 + 5 = 48 octets, hence the header 30 30.
    // Changing a part above means working out this length and the four around it again.
    const Bytes signer_info = join({
        hex("02 01 01"),                                      // version
        hex("30 05 30 00 02 01 09"),                          // sid: issuer and serial
        hex("30 0B 06 09 60 86 48 01 65 03 04 02 01"),        // digestAlgorithm SHA-256
        hex("A0 03 02 01 07"),                                // signedAttrs, tag changed to [0]
        c.algorithm,                                          // signatureAlgorithm
        hex("04 03 01 02 03"),                                // signature
    });
    // For RSA this is 3 + 15 + 13 + 12 octets and 52 for signerInfos with its header, 95 in all,
    // hence 30 5F.
    const Bytes signed_data = join({
        hex("02 01 01"),                                      // version
        hex("31 0D 30 0B 06 09 60 86 48 01 65 03 04 02 01"),  // digestAlgorithms
        hex("30 0B 06 09 2A 86 48 86 F7 0D 01 07 01"),        // encapContentInfo, detached
        hex("A0 0A 30 03 02 01 05 30 03 02 01 06"),           // certificates, in the given order
        hex(c.signer_infos), hex(c.signer_info), signer_info,
    });
    // The [0] wraps the 97 octets of SignedData with its header (A0 61); with the 11 octets of the
    // identifier and the 2 of the [0] header that makes 110, hence 30 6E.
    const Bytes content_info = join({
        hex(c.content_info), hex("06 09 2A 86 48 86 F7 0D 01 07 02"),  // id-signedData
        hex(c.explicit0), hex(c.signed_data), signed_data,
    });
    CmsSignatureParts parts{attributes, signature, c.ec, chain, issuer, serial};
    const auto built = build_cms_signature(parts);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(to_hex(*built), to_hex(content_info)) << (c.ec ? "EC" : "RSA");
  }
}

TEST(CmsSignature, UnreadableSignedAttributesFail) {
  const std::vector<Bytes> chain;
  // In turn nothing at all, a tag without a length, a length of 5 with one octet behind it, and a
  // high tag number. The attributes have to be read because their tag is changed on the way into
  // the container, and when that fails there is no container.
  for (const char* bad : {"", "31", "31 05 00", "3F 01 00"}) {
    const Bytes attributes = hex(bad);
    CmsSignatureParts parts{attributes, {}, false, chain, {}, {}};
    EXPECT_FALSE(build_cms_signature(parts).has_value()) << bad;
  }
}

using pki::Party;

// The serial, with the issuer's name, is how the container points at the signer's certificate, so
// the parties of one chain are given different ones.
Party party(const char* kind, const char* name, const Party* issuer, long serial) {
  return pki::make_party(
      kind,
      [&](pki::CertRecipe& recipe) {
        recipe.subject = {pki::cn(name)};
        recipe.serial = serial;
        recipe.key_usage = "critical,digitalSignature,nonRepudiation";
      },
      issuer);
}

// What the signing path does: signed attributes over the content digest,
// the key signs them (an EC key answering raw r||s, as our key layer does),
// the container around it all.
Bytes sign_detached(const Party& signer, const std::vector<Bytes>& chain, const Bytes& content) {
  // The certificate supplies the kind of key, the coordinate length of its curve, and the issuer
  // and serial elements that go into the container.
  const auto info = sign::parse_certificate(signer.der);
  EXPECT_TRUE(info.has_value());
  const auto digest = crypto::sha256(content);
  const Bytes attributes = build_signed_attributes(digest, signer.der);
  // The signature is over the attributes as built, with the SET tag 31. The container shows them
  // under A0, but a signature over that form would not verify.
  Bytes value = pki::sign_message(signer.key.get(), attributes);
  // OpenSSL gives an EC signature as DER. It is taken apart to raw r||s and put together again so
  // that the conversion in ecdsa_signature_der is part of what gets verified; an RSA value goes in
  // as it is.
  if (info->is_ec) {
    const Bytes raw = pki::raw_from_der_ecdsa(value, static_cast<int>(info->ec_curve_bytes));
    value = ecdsa_signature_der(raw, info->ec_curve_bytes).value();
  }
  CmsSignatureParts parts{attributes, value, info->is_ec, chain, info->issuer_element, info->serial_element};
  // value() throws when the build gave nothing, which fails the test that called.
  return build_cms_signature(parts).value();
}

TEST(CmsSignature, OpenSslVerifiesOurContainers) {
  const Bytes content = {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', 'b', 'y', 't', 'e', 's'};
  const auto dir = pki::scratch_folder();
  pki::write_file(dir / "content.bin", content);
  Bytes tampered = content;
  // Flips the lowest bit of the last octet, so 's' becomes 'r' and the length stays the same: only
  // the digest can tell the two files apart.
  tampered.back() ^= 1;
  pki::write_file(dir / "tampered.bin", tampered);

  for (const char* kind : {"RSA", "P-256", "P-384", "P-521"}) {
    // No issuer, so the chain handed on is the signer's certificate alone.
    const Party signer = party(kind, "Jan de Vries", nullptr, 12345);
    const Bytes cms = sign_detached(signer, {signer.der}, content);
    pki::write_file(dir / "signature.der", cms);
    // The command stops after -content so that either file can be added to it. -noverify leaves
    // out the check of the certificate chain, which these test certificates could not pass, but
    // the digest and the signature are still checked. -binary keeps the line break in the content
    // from being converted as text.
    const std::string verify = "openssl cms -verify -binary -inform DER -in '" + (dir / "signature.der").string() +
                               "' -noverify -out /dev/null 2>/dev/null -content ";
    EXPECT_EQ(pki::run(verify + "'" + (dir / "content.bin").string() + "'"), 0) << kind;
    EXPECT_NE(pki::run(verify + "'" + (dir / "tampered.bin").string() + "'"), 0) << kind << ": the check is real";
    // A second reading by a plain ASN.1 parser, which knows nothing of CMS and looks only at the
    // nesting and the lengths.
    EXPECT_EQ(pki::run("openssl asn1parse -inform DER -in '" + (dir / "signature.der").string() + "' >/dev/null"), 0)
        << kind;
  }
}

// The certificates field keeps the caller's order, and the container still
// verifies with the whole chain in it.
TEST(CmsSignature, ChainOfThreeInGivenOrder) {
  // Each party is signed by the one before it, so they have to be made from the root down.
  const Party root = party("P-256", "Stichting Test Root", nullptr, 1);
  const Party middle = party("P-256", "Stichting Test Tussen", &root, 2);
  const Party signer = party("RSA", "Piet Jansen", &middle, 3);
  const Bytes content = {'x'};
  const auto dir = pki::scratch_folder();
  pki::write_file(dir / "content.bin", content);
  // The second order puts the root before the middle one. A builder that sorted the certificates
  // would give the same order twice and fail for at least one of the two.
  for (const std::vector<Bytes>& chain : {std::vector<Bytes>{signer.der, middle.der, root.der},
                                          std::vector<Bytes>{signer.der, root.der, middle.der}}) {
    const Bytes cms = sign_detached(signer, chain, content);
    // d2i moves the pointer it is given past what it has read, so it gets a variable of its own.
    const unsigned char* p = cms.data();
    pki::Cms parsed(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(cms.size())));
    ASSERT_NE(parsed, nullptr);
    STACK_OF(X509)* certs = CMS_get1_certs(parsed.get());
    // Has to hold before the loop, which takes three entries by index.
    ASSERT_EQ(sk_X509_num(certs), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pki::der_of(sk_X509_value(certs, i)), chain[static_cast<std::size_t>(i)]) << i;
    // CMS_get1_certs hands over a new stack with a reference to each certificate, so both the
    // stack and its entries are released here.
    sk_X509_pop_free(certs, X509_free);

    pki::write_file(dir / "signature.der", cms);
    EXPECT_EQ(pki::run("openssl cms -verify -binary -inform DER -noverify -out /dev/null 2>/dev/null -in '" +
                       (dir / "signature.der").string() + "' -content '" + (dir / "content.bin").string() + "'"),
              0);
  }
}

}  // namespace
}  // namespace folvane::der
