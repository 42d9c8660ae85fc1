// The UTF-16LE texts PDFium hands out (document information, signature
// reasons), as UTF-8; UTF-16BE (PDF text strings, the texts of a font's
// ToUnicode CMap) as UTF-8 or as code points.
#pragma once

#include <cstddef>
#include <string>

namespace folvane::util {

// Decodes `length` bytes of UTF-16LE (an odd last byte is ignored); an
// unpaired surrogate becomes U+FFFD. NUL units are kept.
std::string utf16le_to_utf8(const void* data, std::size_t length);

// The same for UTF-16BE, the byte order of PDF text strings.
std::string utf16be_to_utf8(const void* data, std::size_t length);

// UTF-16BE as code points, decoded as utf16be_to_utf8 does.
std::u32string utf16be_code_points(const void* data, std::size_t length);

// UTF-16LE without the terminating NUL units PDFium writes.
std::string pdfium_text_to_utf8(const void* data, std::size_t length);

}  // namespace folvane::util
