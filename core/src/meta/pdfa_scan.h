// PDF/A detection: the identification in a document's XMP metadata, found by
// searching the raw bytes (XMP kept in a compressed stream is not seen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace folvane::meta {

struct XmpPropertyValue {
  std::size_t position = 0;  // where the property name begins
  std::string value;         // trimmed, never empty
};

// The value of an XMP property written as element content (name>value<) or
// as an attribute (name="value"), looked for in the 64 bytes after each
// occurrence of the name; closing tags (preceded by "/") are skipped. The
// occurrences are tried from the last when `last_first`, else from the first;
// the first that yields a value wins.
std::optional<XmpPropertyValue> xmp_property_value(std::span<const std::uint8_t> bytes, std::string_view name,
                                                   bool last_first);

// "PDF/A-" with the part (1 to 4) and the conformance letter in upper case
// when there is one (PDF/A-2B, PDF/A-3), or absent.
std::optional<std::string> pdfa_scan(std::span<const std::uint8_t> bytes);

}  // namespace folvane::meta
