#include "lock/signature_verification.h"

#include <algorithm>

#include "sign/signature_check.h"

namespace folvane::lock {
namespace {

using Span = std::span<const std::uint8_t>;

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

}  // namespace

std::optional<std::size_t> verified_end(Span file, const RawSignature& signature) {
  const std::vector<std::int64_t>& r = signature.byte_range;
  if (r.size() != 4 || r[0] != 0 || r[1] < 0 || r[2] < r[1] || r[3] < 0) return std::nullopt;
  const auto size = static_cast<std::int64_t>(file.size());
  if (r[1] > size || r[2] > size || r[3] > size - r[2]) return std::nullopt;
  const auto a = static_cast<std::size_t>(r[1]), c = static_cast<std::size_t>(r[2]),
             end = static_cast<std::size_t>(r[2] + r[3]);
  if (!hole_holds(file.subspan(a, c - a), signature.contents)) return std::nullopt;
  if (!sign::signature_verifies_over(signature.contents, {file.subspan(0, a), file.subspan(c, end - c)})) {
    return std::nullopt;
  }
  return end;
}

std::vector<bool> signatures_verified(Span file, const std::vector<RawSignature>& signatures) {
  std::vector<std::optional<std::size_t>> ends;
  ends.reserve(signatures.size());
  bool whole_file_signed = false;
  for (const RawSignature& s : signatures) {
    ends.push_back(file.empty() ? std::nullopt : verified_end(file, s));
    whole_file_signed = whole_file_signed || ends.back() == file.size();
  }
  std::vector<bool> out;
  out.reserve(signatures.size());
  for (const auto& end : ends) out.push_back(end.has_value() && whole_file_signed);
  return out;
}

}  // namespace folvane::lock
