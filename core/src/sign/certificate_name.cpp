// Display text of an X.509 Name.
#include <string_view>

#include "der/der_writer.h"
#include "der/oids.h"
#include "folvane/bridge/utf8.h"
#include "sign/certificate.h"
#include "util/utf8_codec.h"

namespace folvane::sign {
namespace {

constexpr std::uint8_t kTagT61String = 0x14;
constexpr std::uint8_t kTagBmpString = 0x1E;

// Takes each octet as the code point of the same number: 0xE9 becomes U+00E9, two octets in UTF-8.
std::string latin1_text(std::span<const std::uint8_t> octets) {
  std::string out;
  for (std::uint8_t b : octets) util::append_utf8(out, b);
  return out;
}

// UTF-16 big-endian; an unpaired surrogate becomes U+FFFD, a last odd octet
// is dropped.
std::string bmp_text(std::span<const std::uint8_t> octets) {
  std::string out;
  const std::size_t units = octets.size() / 2;
  const auto unit = [&](std::size_t k) { return static_cast<char16_t>((octets[2 * k] << 8) | octets[2 * k + 1]); };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
      // extra step of k below keeps the low half from being read again as unpaired.
      util::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(k + 1)) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      util::append_utf8(out, 0xFFFD);
    } else {
      util::append_utf8(out, u);
    }
  }
  return out;
}

// Tags other than these two are read as UTF-8, which also covers the ASCII string types.
std::string value_text(const der::DerElement& value) {
  switch (value.tag) {
    case kTagT61String: return latin1_text(value.content);
    case kTagBmpString: return bmp_text(value.content);
    default:
      return bridge::to_valid_utf8(
          std::string_view(reinterpret_cast<const char*>(value.content.data()), value.content.size()));
  }
}

struct NameAttribute {
  std::span<const std::uint8_t> type;  // the whole OBJECT IDENTIFIER element
  der::DerElement value;
};

// Flattens the name's sets of attributes into one list in their order. A set that cannot be read,
// or an attribute without both type and value, is skipped and the rest kept. The entries are views
// into name_content.
std::vector<NameAttribute> name_attributes(std::span<const std::uint8_t> name_content) {
  std::vector<NameAttribute> out;
  const auto rdns = der::der_read_children(name_content);
  if (!rdns) return out;
  for (const der::DerElement& rdn : *rdns) {
    const auto pairs = der::der_read_children(rdn.content);
    if (!pairs) continue;
    for (const der::DerElement& pair : *pairs) {
      const auto parts = der::der_read_children(pair.content);
      if (!parts || parts->size() < 2) continue;
      out.push_back({(*parts)[0].element, (*parts)[1]});
    }
  }
  return out;
}

}  // namespace

std::string certificate_name_text(std::span<const std::uint8_t> name_content) {
  const std::vector<NameAttribute> attributes = name_attributes(name_content);
  if (attributes.empty()) return {};
  // The type is the outer loop, so a commonName wins even when an organizationName stands before
  // it. Among several of one type the first is taken.
  for (const char* preferred : {der::oid::kCommonName, der::oid::kOrganizationName}) {
    const der::Bytes type = der::der_oid(preferred);
    for (const NameAttribute& a : attributes) {
      if (der::same_octets(a.type, type)) return value_text(a.value);
    }
  }
  return value_text(attributes.front().value);
}

}  // namespace folvane::sign
