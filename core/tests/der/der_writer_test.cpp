// DER writers: lengths, integers, identifiers, sets and attributes, octet
// for octet.
#include <gtest/gtest.h>
#include <openssl/objects.h>

#include "der/der_writer.h"
#include "der/oids.h"
#include "fixtures/hex.h"

namespace folvane::der {
namespace {

using test::hex;
using test::to_hex;

// The sizes stand on both sides of each change in form: up to 127 the length is one octet, from
// 128 on a first octet 80 plus n says that n length octets follow. So 255 is 81 FF, 256 is 82 01
// 00, and 16777216, which is 2 to the 24th, needs four.
TEST(DerWriter, LengthOctets) {
  const struct {
    std::size_t content;
    const char* header;
  } cases[] = {
      {0, "04 00"},           {1, "04 01"},          {127, "04 7F"},          {128, "04 81 80"},
      {255, "04 81 FF"},      {256, "04 82 01 00"},  {65535, "04 82 FF FF"},  {65536, "04 83 01 00 00"},
      {16777216, "04 84 01 00 00 00"},
  };
  for (const auto& c : cases) {
    const Bytes content(c.content, 0xAB);
    const Bytes e = der_tlv(kTagOctetString, content);
    const Bytes header = hex(c.header);
    // Must hold before the lines below step over the header, or they could run past the end of the
    // element.
    ASSERT_EQ(e.size(), header.size() + c.content) << c.content;
    EXPECT_EQ(Bytes(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(header.size())), header) << c.content;
    EXPECT_TRUE(std::equal(content.begin(), content.end(), e.begin() + static_cast<std::ptrdiff_t>(header.size())));
  }
}

TEST(DerWriter, Integers) {
  const struct {
    const char* magnitude;
    const char* element;
  } cases[] = {
      {"", "02 01 00"},          {"00", "02 01 00"},          {"00 00", "02 01 00"},
      {"80", "02 02 00 80"},     {"00 00 7F", "02 01 7F"},    {"00 80", "02 02 00 80"},
      {"01 00", "02 02 01 00"},  {"FF FF", "02 03 00 FF FF"}, {"01", "02 01 01"},
  };
  // The input is an unsigned number, highest octet first. Leading zeros go (00 00 7F becomes 7F),
  // then one 00 comes back if the top bit is set, since 80 alone would read as negative. No octets
  // and all zeros both give the single octet 00.
  for (const auto& c : cases) EXPECT_EQ(to_hex(der_integer(hex(c.magnitude))), c.element) << c.magnitude;
}

// Every identifier the program writes, against OpenSSL's own encoding.
TEST(DerWriter, ObjectIdentifiersMatchOpenSsl) {
  // Written out once by hand: 1.2 becomes 1 * 40 + 2 = 2A, and 840 = 6 * 128 + 72 becomes 86 48,
  // seven bits to an octet with the top bit set on all but the last.
  EXPECT_EQ(to_hex(der_oid("1.2.840.113549.1.7.1")), "06 09 2A 86 48 86 F7 0D 01 07 01");
  // In 2.999.3 the first two numbers join to 2 * 40 + 999 = 1079, too large for one octet, so they
  // become 88 37.
  for (const char* id : {oid::kData, oid::kSignedData, oid::kContentType, oid::kMessageDigest,
                         oid::kSigningCertificateV2, oid::kSha256, oid::kSha256WithRsa, oid::kEcdsaWithSha256,
                         oid::kRsaEncryption, oid::kEcPublicKey, oid::kKeyUsage, oid::kCommonName,
                         oid::kOrganizationName, "2.999.3", "1.3.6.1.4.1.311.21.7"}) {
    // The 1 makes OpenSSL take dotted numbers only, not names.
    ASN1_OBJECT* obj = OBJ_txt2obj(id, 1);
    ASSERT_NE(obj, nullptr) << id;
    unsigned char* out = nullptr;
    // With out null, OpenSSL allocates the buffer itself and leaves out at its start; it is copied
    // into expected before it is freed.
    const int n = i2d_ASN1_OBJECT(obj, &out);
    const Bytes expected(out, out + n);
    OPENSSL_free(out);
    ASN1_OBJECT_free(obj);
    EXPECT_EQ(to_hex(der_oid(id)), to_hex(expected)) << id;
  }
}

TEST(DerWriter, SetOfSortsByEncoding) {
  const struct {
    const char* what;
    std::vector<const char*> parts;
    const char* set;
  } cases[] = {
      {"SEQUENCE before SET", {"31 01 00", "30 03 02 01 01"}, "31 08 30 03 02 01 01 31 01 00"},
      {"prefix before the longer encoding", {"04 02 01 02", "04 02 01"}, "31 07 04 02 01 04 02 01 02"},
      {"octets compare unsigned", {"04 01 80", "04 01 7F"}, "31 06 04 01 7F 04 01 80"},
      {"equal encodings both kept", {"02 01 05", "02 01 05"}, "31 06 02 01 05 02 01 05"},
      {"empty", {}, "31 00"},
  };
  // The parts are compared as plain octets and not parsed. A part that is the start of another
  // comes first, and 7F comes before 80, which a comparison of signed chars would turn round.
  for (const auto& c : cases) {
    std::vector<Bytes> parts;
    for (const char* p : c.parts) parts.push_back(hex(p));
    EXPECT_EQ(to_hex(der_set(parts)), c.set) << c.what;
  }
}

TEST(DerWriter, SequenceAttributeAndNull) {
  EXPECT_EQ(to_hex(der_sequence({})), "30 00");
  EXPECT_EQ(to_hex(der_sequence({hex("02 01 01"), hex("05 00")})), "30 05 02 01 01 05 00");
  // The value is wrapped in a SET of its own: 11 octets of identifier and 2 + 11 of SET make 24,
  // hence 30 18. These are the same octets as the content type in the signed attributes.
  EXPECT_EQ(to_hex(der_attribute(oid::kContentType, der_oid(oid::kData))),
            "30 18 06 09 2A 86 48 86 F7 0D 01 09 03 31 0B 06 09 2A 86 48 86 F7 0D 01 07 01");
  EXPECT_EQ(to_hex(der_null()), "05 00");
}

}  // namespace
}  // namespace folvane::der
