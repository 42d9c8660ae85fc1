// Reading X.509 certificates: key types, key usage, names, validity and the
// issuer and serial elements, compared with what OpenSSL reads from the same
// certificates; refusals with their texts.
#include <gtest/gtest.h>

#include <ctime>

#include "der/der_writer.h"
#include "fixtures/hex.h"
#include "fixtures/pki.h"
#include "folvane/bridge/wire_codec.h"
#include "sign/certificate.h"

namespace folvane::sign {
namespace {

namespace pki = test::pki;
using der::Bytes;
using test::hex;

using pki::make_party;

// Certificates are read in two ways: those made by make_party are compared with what OpenSSL reads
// from the same object, and DER put together by hand covers forms that are damaged or unusual.
// Most tests run a table of cases through parse_certificate, while names and times also go
// straight to certificate_name_text and der_time_to_unix. The serial and issuer elements of a
// result are views into the input, so the octets given to parse_certificate must outlive the
// result.
std::int64_t openssl_time(const ASN1_TIME* t) {
  std::tm tm{};
  EXPECT_EQ(ASN1_TIME_to_tm(t, &tm), 1);
  // timegm takes the fields as UTC; mktime would shift the result by the machine's time zone.
  return timegm(&tm);
}

// The encoder is a template argument, so one helper serves both the serial number and the name.
template <class T, int (*I2d)(const T*, unsigned char**)>
Bytes openssl_der(const T* v) {
  // Given a null pointer, the i2d function allocates the buffer itself and leaves it to the
  // caller, hence the copy and OPENSSL_free below.
  unsigned char* out = nullptr;
  const int n = I2d(v, &out);
  Bytes b(out, out + n);
  OPENSSL_free(out);
  return b;
}

std::string openssl_cn(const X509_NAME* name) {
  // Zeroed, so that a name without a common name comes back as an empty string.
  char buf[256] = {};
  X509_NAME_get_text_by_NID(name, NID_commonName, buf, sizeof buf);
  return buf;
}

Bytes join_octets(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// True when both ends of the view fall within the buffer; a view that ends exactly where the
// buffer ends counts as inside. A copy made by the parser would fail this.
bool inside(std::span<const std::uint8_t> view, const Bytes& buffer) {
  return view.data() >= buffer.data() && view.data() + view.size() <= buffer.data() + buffer.size();
}

TEST(ParseCertificate, KeyTypesAgreeWithOpenSsl) {
  // The issuer has its own name and a P-384 key. A mix-up of issuer and subject would show, and
  // the RSA cases, signed with this EC key, show that the key type comes from the certificate's
  // own public key and not from its signature.
  const pki::Party root = make_party("P-384", [](pki::CertRecipe& s) { s.subject = {pki::cn("Stichting Test Root")}; });
  const struct {
    const char* kind;
    bool is_ec;
    // Octets in one coordinate, rounded up: P-521 needs 521 / 8 = 65.125, so 66. It is 0 for RSA.
    std::size_t curve_bytes;
    // A version 1 certificate leaves out the version element, which moves each later field one
    // place forward.
    bool version1;
  } cases[] = {
      {"RSA", false, 0, false}, {"RSA", false, 0, true}, {"P-256", true, 32, false},
      {"P-384", true, 48, false}, {"P-521", true, 66, false},
  };
  for (const auto& c : cases) {
    const pki::Party m = make_party(c.kind, [&](pki::CertRecipe& s) {
      s.subject = {pki::org("Folvane BV"), pki::cn("Jan de Vries")};
      s.serial = 0x7FEDCBA9;
      s.version1 = c.version1;
      s.not_before = "20240305143007Z";
      s.not_after = "20350101000000Z";
      s.issuer = root.cert.get();
      s.signer = root.key.get();
    });
    const auto info = parse_certificate(m.der);
    ASSERT_TRUE(info.has_value()) << c.kind << (c.version1 ? " v1" : "");
    EXPECT_EQ(info->is_ec, c.is_ec) << c.kind;
    EXPECT_EQ(info->ec_curve_bytes, c.curve_bytes) << c.kind;
    EXPECT_TRUE(info->can_sign) << c.kind << ": no keyUsage extension";
    EXPECT_EQ(info->subject, openssl_cn(X509_get_subject_name(m.cert.get())));
    EXPECT_EQ(info->issuer, "Stichting Test Root");
    EXPECT_EQ(info->not_before, openssl_time(X509_get0_notBefore(m.cert.get())));
    EXPECT_EQ(info->not_after, openssl_time(X509_get0_notAfter(m.cert.get())));
    // 5 March 2024, 14:30:07 UTC as a plain number, so that the check does not rest on
    // openssl_time alone.
    EXPECT_EQ(info->not_before, 1709649007);
    // The elements are compared whole, with tag and length, as i2d writes them. The extra
    // parentheses keep the comma between the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(Bytes(info->serial_element.begin(), info->serial_element.end()),
              (openssl_der<ASN1_INTEGER, i2d_ASN1_INTEGER>(X509_get0_serialNumber(m.cert.get()))));
    EXPECT_EQ(Bytes(info->issuer_element.begin(), info->issuer_element.end()),
              (openssl_der<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(m.cert.get()))));
    EXPECT_TRUE(inside(info->serial_element, m.der) && inside(info->issuer_element, m.der)) << "views into the input";
  }
}

// A key type other than RSA or EC gets its own refusal text, different from that of an invalid
// certificate.
TEST(ParseCertificate, OtherKeyTypesAreRefused) {
  for (const char* kind : {"ED25519", "DSA"}) {
    const auto r = parse_certificate(make_party(kind).der);
    ASSERT_FALSE(r.has_value()) << kind;
    EXPECT_EQ(r.error().kind(), engine::EngineError::Kind::Pdf);
    EXPECT_EQ(r.error().message(), "PDF-fout: ondertekenen: dit type sleutel wordt niet ondersteund (alleen RSA en ECDSA)")
        << kind;
  }
}

TEST(ParseCertificate, KeyUsage) {
  // Signing is allowed when digitalSignature or nonRepudiation is set, and also when no keyUsage
  // can be read. In the raw BIT STRINGs the first content octet counts the unused bits: 03 02 07
  // 80 sets bit 0, digitalSignature, while 03 02 02 04 sets bit 5, keyCertSign. 03 01 00 can be
  // read but sets no bit, so it refuses signing.
  const struct {
    const char* what;
    std::optional<std::string> conf;
    std::optional<const char*> raw;  // added after `conf`
    bool can_sign;
  } cases[] = {
      {"digitalSignature", "critical,digitalSignature", {}, true},
      {"nonRepudiation only", "nonRepudiation", {}, true},
      {"keyCertSign only", "keyCertSign", {}, false},
      {"certificate and CRL signing", "critical,keyCertSign,cRLSign", {}, false},
      {"keyEncipherment only", "keyEncipherment", {}, false},
      {"BIT STRING without a bit octet", {}, "03 01 00", false},
      {"later keyUsage overrides", "digitalSignature", "03 02 02 04", false},
      {"later keyUsage overrides the other way", "keyCertSign", "03 02 07 80", true},
      {"unreadable keyUsage leaves the earlier one", "keyCertSign", "FF", false},
      {"unreadable keyUsage alone leaves true", {}, "30 80", true},
  };
  for (const auto& c : cases) {
    const pki::Party m = make_party("P-256", [&](pki::CertRecipe& s) {
      s.key_usage = c.conf;
      if (c.raw) s.key_usage_raw = hex(*c.raw);
    });
    const auto info = parse_certificate(m.der);
    ASSERT_TRUE(info.has_value()) << c.what;
    EXPECT_EQ(info->can_sign, c.can_sign) << c.what;
  }
}

TEST(CertificateName, FromOpenSslCertificates) {
  const pki::NameEntry unit = {"2.5.4.11", V_ASN1_UTF8STRING, "Afdeling Recht"};
  const pki::NameEntry city = {"2.5.4.7", V_ASN1_UTF8STRING, "Utrecht"};
  // The common name wins wherever it stands, then the organisation, then the first attribute: unit
  // followed by city gives the unit. The BMPString value is built with its length, 6, because a
  // plain literal would end at its first zero octet.
  const struct {
    const char* what;
    std::vector<pki::NameEntry> subject;
    const char* text;
  } cases[] = {
      {"CN before O", {pki::org("Folvane BV"), pki::cn("Jan de Vries")}, "Jan de Vries"},
      {"O without CN", {pki::country("NL"), pki::org("Folvane BV")}, "Folvane BV"},
      {"country only", {pki::country("NL")}, "NL"},
      {"first attribute without CN or O", {unit, city}, "Afdeling Recht"},
      {"empty", {}, ""},
      {"BMPString", {{"2.5.4.3", V_ASN1_BMPSTRING, std::string("\0Z\0o\0\xEB", 6)}}, "Zo\xC3\xAB"},
      {"T61String octet E9", {{"2.5.4.3", V_ASN1_T61STRING, "Ren\xE9"}}, "Ren\xC3\xA9"},
  };
  for (const auto& c : cases) {
    const pki::Party m = make_party("P-256", [&](pki::CertRecipe& s) { s.subject = c.subject; });
    const auto info = parse_certificate(m.der);
    ASSERT_TRUE(info.has_value()) << c.what;
    EXPECT_EQ(info->subject, c.text) << c.what;
    EXPECT_EQ(info->issuer, c.text) << c.what << " (self-issued)";
  }
}

// The content of a Name with one attribute per RDN, each given as its type
// and its value element.
Bytes name_content(const std::vector<std::pair<const char*, Bytes>>& attributes) {
  Bytes out;
  for (const auto& [type, value] : attributes) {
    const Bytes rdn = der::der_tlv(der::kTagSet, der::der_sequence({der::der_oid(type), value}));
    out.insert(out.end(), rdn.begin(), rdn.end());
  }
  // Without the SEQUENCE header of the Name itself, since certificate_name_text takes the content
  // only.
  return out;
}

TEST(CertificateName, StringTypes) {
  // A common name whose value has the given string tag: 0x0C UTF8String, 0x13 PrintableString,
  // 0x14 T61String, 0x1E BMPString. The tag decides how the octets are turned into UTF-8.
  const auto cn = [](std::uint8_t tag, const char* octets) {
    return std::pair<const char*, Bytes>{"2.5.4.3", der::der_tlv(tag, hex(octets))};
  };
  // The pair D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Half a pair, or an
  // ill-formed UTF-8 octet, becomes U+FFFD (EF BF BD) and the text after it is kept. That expected
  // text is written as two literals because the hex escape would otherwise take in the "A".
  const struct {
    const char* what;
    Bytes content;
    const char* text;
  } cases[] = {
      {"BMPString surrogate pair", name_content({cn(0x1E, "D8 3D DE 00")}), "\xF0\x9F\x98\x80"},
      {"BMPString unpaired high surrogate", name_content({cn(0x1E, "D8 3D 00 41")}), "\xEF\xBF\xBD" "A"},
      {"BMPString lone low surrogate", name_content({cn(0x1E, "DC 00")}), "\xEF\xBF\xBD"},
      {"BMPString odd last octet dropped", name_content({cn(0x1E, "00 41 00")}), "A"},
      {"T61String is Latin-1", name_content({cn(0x14, "52 E9 FF")}), "R\xC3\xA9\xC3\xBF"},
      {"UTF8String ill-formed", name_content({cn(0x0C, "63 61 66 E9")}), "caf\xEF\xBF\xBD"},
      {"PrintableString", name_content({cn(0x13, "4E 4C")}), "NL"},
      {"O found after other attributes",
       name_content({{"2.5.4.6", der::der_tlv(0x13, hex("4E 4C"))}, {"2.5.4.10", der::der_tlv(0x0C, hex("42 56"))}}),
       "BV"},
      {"attribute without a value skipped",
       Bytes(join_octets(der::der_tlv(der::kTagSet, der::der_sequence({der::der_oid("2.5.4.3")})),
                         name_content({{"2.5.4.7", der::der_tlv(0x0C, hex("55"))}}))),
       "U"},
      {"unreadable RDN skipped",
       Bytes(join_octets(hex("31 03 30 05 00"), name_content({{"2.5.4.7", der::der_tlv(0x0C, hex("55"))}}))), "U"},
      {"unreadable Name", hex("31 05 00"), ""},
      {"empty Name", {}, ""},
  };
  // How far damage reaches depends on where it sits. In 31 03 30 05 00 the outer SET is whole and
  // only its content is cut short, so reading goes on with the next RDN. In 31 05 00 the SET
  // itself claims more octets than there are, and the whole name comes out empty.
  for (const auto& c : cases) EXPECT_EQ(certificate_name_text(c.content), c.text) << c.what;
}

TEST(CertificateTime, ValidityFromOpenSslCertificates) {
  // Two-digit years from 50 up fall in the 1900s and those below 50 in the 2000s: 49 is 2049 and
  // 50 is 1950. The first case therefore ends before it begins, and is still read:
  // parse_certificate does not compare the two times.
  const struct {
    const char *not_before, *not_after;
    std::int64_t before, after;
  } cases[] = {
      {"491231235959Z", "500101000000Z", 2524607999, -631152000},  // UTCTime pivot
      {"000101000000Z", "20300101000000Z", 946684800, 1893456000},
  };
  for (const auto& c : cases) {
    const pki::Party m = make_party("RSA", [&](pki::CertRecipe& s) {
      s.not_before = c.not_before;
      s.not_after = c.not_after;
    });
    const auto info = parse_certificate(m.der);
    ASSERT_TRUE(info.has_value()) << c.not_before;
    EXPECT_EQ(info->not_before, c.before) << c.not_before;
    EXPECT_EQ(info->not_after, c.after) << c.not_after;
    EXPECT_EQ(info->not_before, openssl_time(X509_get0_notBefore(m.cert.get())));
    EXPECT_EQ(info->not_after, openssl_time(X509_get0_notAfter(m.cert.get())));
  }
}

// The result is dereferenced unchecked, so b must start with a readable element.
der::DerElement element_of(const Bytes& b) { return *der::der_read_element(b); }

TEST(CertificateTime, Texts) {
  // A two-digit year (tag 0x17) or a four-digit year (tag 0x18) is the least that is read; a
  // missing month or day counts as 0 and steps back. "00" starts at 1 January 2000, goes back 31
  // days for month 0 and one more for day 0, and ends at 30 November 1999. Another tag is refused
  // even when the text is a good time.
  const struct {
    std::uint8_t tag;
    std::string text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {0x18, "20300101000000.5+0100", 1893456000},  // fraction and offset ignored
      {0x18, "20300101000000Z", 1893456000},
      {0x18, "203001010000", 1893456000},           // missing seconds count as 0
      {0x18, "2030", 1890691200},                   // month 0 and day 0 fold back to 30-11-2029
      {0x18, "20301301000060Z", 1924992060},        // month 13 and second 60 fold forward
      {0x17, "491231235959Z", 2524607999},
      {0x17, "500101000000Z", -631152000},
      {0x17, "00", 946684800 - 86400 - 31 * 86400},  // 2000, month 0, day 0
      {0x17, "5", std::nullopt},
      {0x18, "203", std::nullopt},
      {0x18, "Z2030", std::nullopt},
      {0x04, "20300101000000Z", std::nullopt},
      {0x17, "49\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    const Bytes encoded = der::der_tlv(c.tag, Bytes(c.text.begin(), c.text.end()));
    const std::vector<der::DerElement> validity = {element_of(encoded)};
    EXPECT_EQ(der_time_to_unix(validity, 0), c.seconds) << c.text;
    EXPECT_EQ(der_time_to_unix(validity, 1), std::nullopt) << "no element at that index";
  }
}

// A certificate assembled field by field, for structures OpenSSL will not
// write.
Bytes assembled(const char* key_oid, const Bytes& not_before) {
  // One name, with the common name "A" (hex 41), serves as both issuer and subject.
  const Bytes name = der::der_sequence({der::der_tlv(der::kTagSet, der::der_sequence({der::der_oid("2.5.4.3"),
                                                                                       der::der_tlv(0x0C, hex("41"))}))});
  // In the order of tbsCertificate: version, serial number, signature algorithm, issuer, validity,
  // subject, public key. There are no extensions, and the key's BIT STRING is empty.
  const Bytes tbs = der::der_sequence({
      der::der_tlv(der::kTagContext0, hex("02 01 02")),
      hex("02 01 05"),
      der::der_sequence({der::der_oid("1.2.840.10045.4.3.2")}),
      name,
      der::der_sequence({not_before, der::der_tlv(0x17, Bytes{'5', '0', 'Z'})}),
      name,
      der::der_sequence({der::der_sequence({der::der_oid(key_oid)}), hex("03 01 00")}),
  });
  // The signature is an empty BIT STRING too. The EC case below is accepted all the same, so
  // parse_certificate reads the structure without verifying the signature.
  return der::der_sequence({tbs, der::der_sequence({der::der_oid("1.2.840.10045.4.3.2")}), hex("03 01 00")});
}

TEST(ParseCertificate, Structure) {
  // A year alone is enough for a readable time; the 04 tag of bad_time is that of an OCTET STRING,
  // not of a time.
  const Bytes good_time = der::der_tlv(0x17, Bytes{'2', '4', 'Z'});
  const Bytes bad_time = hex("04 00");
  const pki::Party real = make_party("P-256");
  Bytes with_trailer = real.der;
  // Reading stops at the end of the outer SEQUENCE, so these octets do not count.
  with_trailer.insert(with_trailer.end(), {0x00, 0x00, 0xFF});
  Bytes cut = real.der;
  // The outer length now claims one octet more than there is.
  cut.resize(cut.size() - 1);
  const Bytes no_fields = der::der_sequence({der::der_sequence({})});
  // Without a version element the five fields run from the serial number to the subject, so the
  // public key is the one that is absent.
  const Bytes five_fields = der::der_sequence({der::der_sequence({hex("02 01 01"), hex("30 00"), hex("30 00"),
                                                                  hex("30 00"), hex("30 00")})});
  const char* invalid = "PDF-fout: ondertekenen: ongeldig certificaat";
  const char* unsupported = "PDF-fout: ondertekenen: dit type sleutel wordt niet ondersteund (alleen RSA en ECDSA)";
  const struct {
    const char* what;
    Bytes der;
    const char* error;  // null: accepted
  } cases[] = {
      {"octets after the certificate", with_trailer, nullptr},
      {"assembled EC certificate", assembled("1.2.840.10045.2.1", good_time), nullptr},
      {"key type is checked before the times", assembled("1.3.101.112", bad_time), unsupported},
      {"unreadable time", assembled("1.2.840.113549.1.1.1", bad_time), invalid},
      {"cut off", cut, invalid},
      {"empty", {}, invalid},
      {"not DER", {'h', 'a', 'l', 'l', 'o'}, invalid},
      {"no children", hex("30 00"), invalid},
      {"tbsCertificate without fields", no_fields, invalid},
      {"too few fields", five_fields, invalid},
  };
  for (const auto& c : cases) {
    const auto r = parse_certificate(c.der);
    if (!c.error) {
      EXPECT_TRUE(r.has_value()) << c.what;
      continue;
    }
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().message(), c.error) << c.what;
  }
  const auto a = parse_certificate(assembled("1.2.840.10045.2.1", good_time));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->subject, "A");
  EXPECT_EQ(a->not_before, 1701302400);  // 2024 with month and day 0: 30-11-2023
  // An EC key without a point is still accepted, and its curve size stays 0.
  EXPECT_EQ(a->ec_curve_bytes, 0u) << "no public point";
}

// Every cut and every altered octet of a real certificate is read within
// its bounds: refused or read, never a crash (the sanitizer build watches).
TEST(ParseCertificate, DamagedCertificatesStayInBounds) {
  const pki::Party m = make_party("P-256", [](pki::CertRecipe& s) { s.key_usage = "digitalSignature"; });
  for (std::size_t n = 0; n < m.der.size(); ++n) {
    // Each cut is a buffer of its own, so a read past its end leaves the allocation, where a
    // sanitizer can see it. Each is refused, from the empty one to the one that lacks only the
    // last octet.
    const Bytes cut(m.der.begin(), m.der.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(parse_certificate(cut).has_value()) << "cut at " << n;
  }
  for (std::size_t i = 0; i < m.der.size(); ++i) {
    // Read as a DER length octet, 0x00 is empty, 0x7F the longest short form, 0x80 the indefinite
    // form that DER forbids, 0x84 a length in four more octets, and 0xFF a reserved value.
    for (std::uint8_t v : {0x00, 0x7F, 0x80, 0x84, 0xFF}) {
      Bytes damaged = m.der;
      damaged[i] = v;
      const auto r = parse_certificate(damaged);
      // Either outcome will do, since a changed octet may sit in a field that is not checked, such
      // as the signature. A certificate that is read must still give views within the damaged
      // copy.
      if (r) {
        EXPECT_TRUE(inside(r->serial_element, damaged) && inside(r->issuer_element, damaged));
      }
    }
  }
}

TEST(PdfCertificateRecord, FieldsAndWireOrder) {
  const pki::Party m = make_party("P-256", [](pki::CertRecipe& s) {
    s.subject = {pki::cn("Jan")};
    s.not_before = "20240101000000Z";
    s.not_after = "20340101000000Z";
    // keyCertSign alone makes can_sign false while the P-256 key makes is_ec true, so the two
    // flags differ and a swap would show.
    s.key_usage = "keyCertSign";
  });
  const auto info = parse_certificate(m.der);
  ASSERT_TRUE(info.has_value());
  const bridge::PdfCertificate record = to_pdf_certificate(*info, "ab12");
  // Lengths and times are little-endian: 04 00 00 00 is the length of "ab12", and 80 00 92 65 00
  // 00 00 00 is 0x65920080 = 1704067200, the start of 2024. "Jan" stands there twice because the
  // certificate is self-issued, once as subject and once as issuer.
  const Bytes expected = test::hex(
      "04 00 00 00 61 62 31 32  03 00 00 00 4A 61 6E  03 00 00 00 4A 61 6E"
      "  80 00 92 65 00 00 00 00  00 F8 61 78 00 00 00 00  01  00");
  EXPECT_EQ(test::to_hex(bridge::encode(record)), test::to_hex(expected));
}

}  // namespace
}  // namespace folvane::sign
