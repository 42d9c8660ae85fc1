#include "lock/signature_verification.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "lock/later_updates.h"
#include "sign/signature_check.h"

namespace folvane::lock {
namespace {

using Span = std::span<const std::uint8_t>;
using bridge::PdfSignatureCheck;

int hex_value(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool pdf_whitespace(std::uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Whether `hole` is a hex string "<…>" whose octets are `contents`.
bool hole_holds(Span hole, Span contents) {
  if (hole.size() < 2 || hole.front() != '<' || hole.back() != '>') return false;
  std::size_t at = 0;
  int high = -1;
  for (std::size_t i = 1; i + 1 < hole.size(); ++i) {
    const std::uint8_t c = hole[i];
    if (pdf_whitespace(c)) continue;
    const int v = hex_value(c);
    if (v < 0) return false;
    if (high < 0) {
      high = v;
      continue;
    }
    if (at >= contents.size() || contents[at] != ((high << 4) | v)) return false;
    ++at;
    high = -1;
  }
  // An odd last digit stands for its high half.
  if (high >= 0) {
    if (at >= contents.size() || contents[at] != (high << 4)) return false;
    ++at;
  }
  return at == contents.size();
}

std::size_t identity_hash(const RawSignature& s) {
  std::size_t h = std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(s.contents.data()), s.contents.size()));
  for (const std::int64_t n : s.byte_range) h = h * 1000003u ^ std::hash<std::int64_t>()(n);
  return h;
}

}  // namespace

CoveredCheck check_covered(Span file, const RawSignature& signature) {
  // A field that holds no signature (no /Contents, or only its zero fill)
  // is not signed: there is no container to read, whatever its byte range.
  if (std::all_of(signature.contents.begin(), signature.contents.end(), [](std::uint8_t o) { return o == 0; })) {
    return CoveredCheck{PdfSignatureCheck::unreadable, 0};
  }
  const std::vector<std::int64_t>& r = signature.byte_range;
  CoveredCheck out{PdfSignatureCheck::badByteRange, 0};
  if (r.size() != 4 || r[0] != 0 || r[1] < 0 || r[2] < r[1] || r[3] < 0) return out;
  const auto size = static_cast<std::int64_t>(file.size());
  if (r[1] > size || r[2] > size || r[3] > size - r[2]) return out;
  const auto a = static_cast<std::size_t>(r[1]), c = static_cast<std::size_t>(r[2]);
  out.end = static_cast<std::size_t>(r[2] + r[3]);
  if (!hole_holds(file.subspan(a, c - a), signature.contents)) return out;
  const std::vector<Span> parts = {file.subspan(0, a), file.subspan(c, out.end - c)};
  // adbe.pkcs7.sha1 carries the digest of the byte range inside its container.
  out.check = signature.sub_filter == "adbe.pkcs7.sha1" ? sign::check_sha1_container(signature.contents, parts)
                                                          : sign::check_container(signature.contents, parts);
  return out;
}

std::vector<PdfSignatureCheck> check_signatures(Span file, const std::vector<RawSignature>& signatures) {
  std::vector<PdfSignatureCheck> out(signatures.size(), PdfSignatureCheck::unreadable);
  if (file.empty()) return out;
  // Signatures by the hash of their /Contents and byte range: the first of
  // each distinct one is checked, the others take its verdict.
  std::unordered_multimap<std::size_t, std::size_t> checked;
  std::map<std::size_t, LaterUpdates> updates_after;  // by revision end
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const RawSignature& s = signatures[i];
    const std::size_t key = identity_hash(s);
    const auto [from, to] = checked.equal_range(key);
    const auto earlier = std::find_if(from, to, [&](const auto& entry) {
      const RawSignature& e = signatures[entry.second];
      return e.byte_range == s.byte_range && e.contents == s.contents && e.sub_filter == s.sub_filter;
    });
    if (earlier != to) {
      out[i] = out[earlier->second];
      continue;
    }
    checked.emplace(key, i);
    const CoveredCheck covered = check_covered(file, s);
    out[i] = covered.check;
    if (covered.check != PdfSignatureCheck::valid || covered.end == file.size()) continue;
    auto later = updates_after.find(covered.end);
    if (later == updates_after.end()) later = updates_after.emplace(covered.end, later_updates(file, covered.end)).first;
    if (later->second != LaterUpdates::signingOnly) out[i] = PdfSignatureCheck::changedAfter;
  }
  return out;
}

}  // namespace folvane::lock
