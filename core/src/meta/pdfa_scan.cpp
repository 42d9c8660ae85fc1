#include "meta/pdfa_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "folvane/bridge/utf8.h"
#include "util/unicode_whitespace.h"

namespace folvane::meta {
namespace {

constexpr std::size_t kValueWindow = 64;
constexpr std::size_t kConformanceReach = 2048;

bool is_xmp_space(std::uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

std::vector<std::size_t> occurrences(std::span<const std::uint8_t> bytes, std::string_view name) {
  std::vector<std::size_t> out;
  if (name.empty() || bytes.size() < name.size()) return out;
  const std::uint8_t* base = bytes.data();
  std::size_t from = 0;
  while (from + name.size() <= bytes.size()) {
    const void* hit = memmem(base + from, bytes.size() - from, name.data(), name.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    out.push_back(at);
    from = at + 1;
  }
  return out;
}

// The value text that follows the name at `after`, within the window.
std::optional<std::string> value_after(std::span<const std::uint8_t> bytes, std::size_t after) {
  const std::size_t end = std::min(bytes.size(), after + kValueWindow);
  std::size_t i = after;
  const auto skip_space = [&] {
    while (i < end && is_xmp_space(bytes[i])) ++i;
  };
  const auto run_to = [&](std::size_t from, std::uint8_t closing) -> std::optional<std::pair<std::size_t, std::size_t>> {
    for (std::size_t k = from; k < end; ++k) {
      if (bytes[k] == closing) return std::make_pair(from, k);
    }
    return std::nullopt;
  };
  skip_space();
  if (i >= end) return std::nullopt;
  std::optional<std::pair<std::size_t, std::size_t>> range;
  if (bytes[i] == '>') {
    range = run_to(i + 1, '<');
  } else if (bytes[i] == '=') {
    ++i;
    skip_space();
    if (i >= end) return std::nullopt;
    if (bytes[i] == '"' || bytes[i] == '\'') range = run_to(i + 1, bytes[i]);
    else if (bytes[i] == '>') range = run_to(i + 1, '<');
  }
  if (!range) return std::nullopt;
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data() + range->first), range->second - range->first);
  if (!bridge::is_valid_utf8(raw)) return std::nullopt;
  const std::string_view trimmed = util::trim_whitespace(raw);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Digits with one optional leading "+", at most 255.
std::optional<unsigned> parse_u8(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 255) return std::nullopt;
  }
  return v;
}

}  // namespace

std::optional<XmpPropertyValue> xmp_property_value(std::span<const std::uint8_t> bytes, std::string_view name,
                                                   bool last_first) {
  std::vector<std::size_t> found = occurrences(bytes, name);
  if (last_first) std::reverse(found.begin(), found.end());
  for (std::size_t at : found) {
    if (at > 0 && bytes[at - 1] == '/') continue;
    if (auto value = value_after(bytes, at + name.size())) return XmpPropertyValue{at, std::move(*value)};
  }
  return std::nullopt;
}

std::optional<std::string> pdfa_scan(std::span<const std::uint8_t> bytes) {
  const auto part = xmp_property_value(bytes, "pdfaid:part", true);
  if (!part) return std::nullopt;
  const auto number = parse_u8(part->value);
  if (!number || *number < 1 || *number > 4) return std::nullopt;

  const std::size_t from = part->position > kConformanceReach ? part->position - kConformanceReach : 0;
  const std::size_t to = std::min(bytes.size(), part->position + kConformanceReach);
  const auto conformance = xmp_property_value(bytes.subspan(from, to - from), "pdfaid:conformance", false);

  std::string out = "PDF/A-" + std::to_string(*number);
  if (conformance && conformance->value.size() == 1) {
    const char c = conformance->value[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += static_cast<char>(c & ~0x20);
  }
  return out;
}

}  // namespace folvane::meta
