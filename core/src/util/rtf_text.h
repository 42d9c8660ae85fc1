// The text of an RTF file as a reader of it sees it: control words left
// out, groups joined, \'hh read in the file's code page (Windows-1252 and
// ISO 8859-1 here), \uN read as its character with the fallback
// characters after it skipped (\ucN of them, one by default), escaped
// braces and backslashes as themselves. Font, colour and style tables and
// pictures are no text; every other group is read, hidden text and field
// instructions too.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace folvane::util {

// Whether the bytes start as an RTF file does ("{\rtf").
bool looks_like_rtf(std::span<const std::uint8_t> bytes);

// The text, as UTF-8; a file cut short gives the text up to where it ends.
std::string rtf_text(std::string_view rtf);

}  // namespace folvane::util
