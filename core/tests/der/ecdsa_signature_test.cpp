// ECDSA values to DER Ecdsa-Sig-Value: raw r||s is recognised by its length
// alone (twice the curve's coordinate length), never by its leading octets;
// anything else must already be canonical DER.
#include <gtest/gtest.h>

#include "der/der_reader.h"
#include "der/ecdsa_signature.h"
#include "fixtures/hex.h"
#include "fixtures/pki.h"

namespace folvane::der {
namespace {

using test::hex;
using test::to_hex;

// OpenSSL hashes the message itself, so it is passed whole. Both calls are held against 1 because
// a failure can also be negative, which would count as true.
bool openssl_verifies(EVP_PKEY* key, const Bytes& message, const Bytes& der_signature) {
  std::unique_ptr<EVP_MD_CTX, test::pki::Freer<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
  return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
         EVP_DigestVerify(ctx.get(), der_signature.data(), der_signature.size(), message.data(), message.size()) == 1;
}

// Raw values from a real key come out as the DER OpenSSL itself makes, and
// that verifies; OpenSSL's DER passes unchanged.
TEST(EcdsaSignatureDer, RealSignaturesOfEachCurve) {
  // The half is the length of one coordinate in whole octets: 521 bits need 66, so raw r||s for
  // P-521 has 132.
  const struct {
    const char* curve;
    int half;
  } curves[] = {{"P-256", 32}, {"P-384", 48}, {"P-521", 66}};
  const Bytes message = {'F', 'o', 'l', 'v', 'a', 'n', 'e'};
  for (const auto& c : curves) {
    auto key = test::pki::make_key(c.curve);
    // Each signature draws a fresh random number, so the rounds give different r and s for one key
    // and message.
    for (int round = 0; round < 8; ++round) {  // short r or s come up now and then
      const Bytes openssl_der = test::pki::sign_message(key.get(), message);
      // Raw r and s are each filled up to the full half with leading zeros, which the conversion
      // has to take off again to match OpenSSL's DER.
      const Bytes raw = test::pki::raw_from_der_ecdsa(openssl_der, c.half);
      const auto from_raw = ecdsa_signature_der(raw, static_cast<std::size_t>(c.half));
      ASSERT_TRUE(from_raw.has_value()) << c.curve;
      EXPECT_EQ(to_hex(*from_raw), to_hex(openssl_der)) << c.curve;
      EXPECT_TRUE(openssl_verifies(key.get(), message, *from_raw)) << c.curve;
      // The optional equals the vector only if it holds a value, so a refusal fails here too.
      EXPECT_EQ(ecdsa_signature_der(openssl_der, static_cast<std::size_t>(c.half)), openssl_der) << c.curve;
    }
  }
}

// The round brackets matter: braces would make a list of the two arguments as elements.
Bytes repeated(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(EcdsaSignatureDer, RawValuesByLength) {
  // 64 octets that happen to read as one DER SEQUENCE of two INTEGERs over
  // their whole length: as raw r||s they must still be converted.
  const Bytes looks_like_der = join({hex("30 3E 02 1D"), repeated(0x11, 29), hex("02 1D"), repeated(0x22, 29)});
  // 2 octets of header and twice 2 + 29 for the integers. Together with the assertion below it
  // proves that the sample really is both raw length and readable DER; without that the first case
  // would show nothing.
  ASSERT_EQ(looks_like_der.size(), 64u);
  const auto whole = der_read_element(looks_like_der);
  ASSERT_TRUE(whole && whole->tag == kTagSequence && whole->rest.empty() && der_read_children(whole->content));
  const struct {
    const char* what;
    Bytes value;
    Bytes der;
  } cases[] = {
      {"raw value that reads as DER", looks_like_der,
       join({hex("30 44 02 20 30 3E 02 1D"), repeated(0x11, 28), hex("02 20 11 02 1D"), repeated(0x22, 29)})},
      {"leading 0x30 with a length that does not cover the value",
       join({hex("30 05"), repeated(0x01, 30), repeated(0x02, 32)}),
       join({hex("30 44 02 20 30 05"), repeated(0x01, 30), hex("02 20"), repeated(0x02, 32)})},
      {"r with its top bit set gets a leading 00", join({hex("80"), repeated(0x00, 31), repeated(0x7F, 32)}),
       join({hex("30 45 02 21 00 80"), repeated(0x00, 31), hex("02 20"), repeated(0x7F, 32)})},
      {"leading zero octets dropped", join({repeated(0x00, 31), hex("05"), repeated(0x00, 30), hex("01 00")}),
       hex("30 07 02 01 05 02 02 01 00")},
  };
  // With a coordinate length of 32 every value of 64 octets is split in the middle. A first half
  // of 80 00 ... gets a 00 in front and becomes 02 21 00 80 ..., so the total is 35 + 34 = 69,
  // hence 30 45. A half of 31 zeros and 05 shrinks to 02 01 05.
  for (const auto& c : cases) {
    const auto out = ecdsa_signature_der(c.value, 32);
    ASSERT_TRUE(out.has_value()) << c.what;
    EXPECT_EQ(to_hex(*out), to_hex(c.der)) << c.what;
  }
}

TEST(EcdsaSignatureDer, RefusedValues) {
  const struct {
    const char* what;
    Bytes value;
    std::size_t curve_bytes;
  } cases[] = {
      {"empty", {}, 32},
      {"odd length that is no DER", repeated(0x11, 63), 32},
      {"raw length of another curve", repeated(0x11, 96), 32},
      {"raw value without a known curve", repeated(0x11, 64), 0},
      {"raw r of zero", join({repeated(0x00, 32), repeated(0x01, 32)}), 32},
      {"octets after the DER value", hex("30 06 02 01 05 02 01 06 00"), 32},
      {"negative integer", hex("30 06 02 01 85 02 01 06"), 32},
      {"redundant leading zero", hex("30 07 02 02 00 05 02 01 06"), 32},
      {"non-minimal length", hex("30 81 06 02 01 05 02 01 06"), 32},
      {"three integers", hex("30 09 02 01 05 02 01 06 02 01 07"), 32},
      {"one integer", hex("30 03 02 01 05"), 32},
      {"OCTET STRING for s", hex("30 06 02 01 05 04 01 06"), 32},
      {"zero s", hex("30 06 02 01 05 02 01 00"), 32},
      {"integer longer than the curve", join({hex("30 26 02 21 01"), repeated(0x11, 32), hex("02 01 06")}), 32},
      {"SET instead of SEQUENCE", hex("31 06 02 01 05 02 01 06"), 32},
  };
  // A value that is not twice the coordinate length can only pass as DER, so 96 octets fail for a
  // curve of 32. The DER has to be checked more strictly than der_read_element does, which takes
  // 30 81 06. An integer of 33 octets is too long when it starts with 01, but not when the first
  // octet is the 00 that keeps it positive.
  for (const auto& c : cases) EXPECT_FALSE(ecdsa_signature_der(c.value, c.curve_bytes).has_value()) << c.what;
  // A coordinate length of 0 stands for no known curve: it rules out raw values, as the case above
  // shows, but not DER, which carries its own lengths.
  EXPECT_EQ(ecdsa_signature_der(hex("30 06 02 01 05 02 01 06"), 0), hex("30 06 02 01 05 02 01 06"))
      << "DER passes without a known curve";
}

}  // namespace
}  // namespace folvane::der
