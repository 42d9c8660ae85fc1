/*
 * Each writer builds its content first and passes it to der_tlv, which puts the tag and length in
 * front. Nested structures therefore grow from the inside out, every level copying the finished
 * elements below it.
 */
#include "der/der_writer.h"

#include <algorithm>
#include <charconv>

namespace folvane::der {
namespace {

// Lengths up to 127 take one octet. Above that, the first octet is 0x80 plus the count of length
// octets: 300 becomes 82 01 2C.
void append_length(Bytes& out, std::size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<std::uint8_t>(length));
    return;
  }
  std::uint8_t octets[sizeof(std::size_t)];
  std::size_t n = 0;
  // Collects the octets lowest first; they are written out in reverse to give big-endian order
  // without leading zeros.
  for (std::size_t v = length; v != 0; v >>= 8) octets[n++] = static_cast<std::uint8_t>(v & 0xFF);
  out.push_back(static_cast<std::uint8_t>(0x80 + n));
  while (n > 0) out.push_back(octets[--n]);
}

// One arc in base 128, most significant group first.
void append_base128(Bytes& out, std::uint64_t arc) {
  // Ten groups of seven bits hold any 64-bit arc.
  std::uint8_t groups[10];
  std::size_t n = 0;
  // Runs at least once, so arc 0 still gives one octet. Every octet but the last gets the top bit:
  // 113549 becomes 86 F7 0D.
  do {
    groups[n++] = static_cast<std::uint8_t>(arc & 0x7F);
    arc >>= 7;
  } while (arc != 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

Bytes concatenate(const std::vector<Bytes>& parts) {
  std::size_t total = 0;
  for (const Bytes& p : parts) total += p.size();
  Bytes content;
  content.reserve(total);
  for (const Bytes& p : parts) content.insert(content.end(), p.begin(), p.end());
  return content;
}

}  // namespace

Bytes der_tlv(std::uint8_t tag, Octets content) {
  Bytes out;
  // Room for one tag octet and at most nine length octets where std::size_t has 64 bits.
  out.reserve(content.size() + 10);
  out.push_back(tag);
  append_length(out, content.size());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes der_oid(std::string_view dotted) {
  std::vector<std::uint64_t> arcs;
  while (true) {
    const std::size_t dot = dotted.find('.');
    // With no dot left, find gives npos and substr takes all the remaining text, the last arc.
    const std::string_view part = dotted.substr(0, dot);
    std::uint64_t arc = 0;
    std::from_chars(part.data(), part.data() + part.size(), arc);
    arcs.push_back(arc);
    if (dot == std::string_view::npos) break;
    dotted.remove_prefix(dot + 1);
  }
  if (arcs.size() < 2) arcs.push_back(0);
  Bytes content;
  // The first two arcs share one number: 1.2 becomes 1 * 40 + 2 = 42, the octet 2A.
  append_base128(content, arcs[0] * 40 + arcs[1]);
  for (std::size_t i = 2; i < arcs.size(); ++i) append_base128(content, arcs[i]);
  return der_tlv(kTagOid, content);
}

Bytes der_integer(Octets magnitude) {
  // Stops before the last octet, so a magnitude of zeros keeps one and encodes as 02 01 00, just
  // as an empty one does.
  std::size_t skip = 0;
  while (skip + 1 < magnitude.size() && magnitude[skip] == 0) ++skip;
  Bytes content;
  content.reserve(magnitude.size() - skip + 1);
  if (magnitude.empty()) {
    content.push_back(0x00);
  } else {
    // Without the 00, a set top bit would make the value negative: 80 is written as 02 02 00 80.
    if ((magnitude[skip] & 0x80) != 0) content.push_back(0x00);
    content.insert(content.end(), magnitude.begin() + static_cast<std::ptrdiff_t>(skip), magnitude.end());
  }
  return der_tlv(kTagInteger, content);
}

Bytes der_sequence(const std::vector<Bytes>& elements) { return der_tlv(kTagSequence, concatenate(elements)); }

// Taken by value, because sorting reorders the list and the caller's own must stay as it is.
Bytes der_set(std::vector<Bytes> elements) {
  // Lexicographic comparison orders a prefix before the longer encoding.
  std::stable_sort(elements.begin(), elements.end());
  return der_tlv(kTagSet, concatenate(elements));
}

Bytes der_attribute(std::string_view type, const Bytes& value) {
  return der_sequence({der_oid(type), der_set({value})});
}

Bytes der_null() { return {kTagNull, 0x00}; }

}  // namespace folvane::der
