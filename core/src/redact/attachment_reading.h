// An attached file read as what it is, to decide whether it may stay in a
// redacted document: a PDF by its pages' text (through the engine) and by
// every string and stream qpdf reads in it, its own attached files
// included; a zip archive (office and ODF files) by each file in it, XML
// also without its tags (a word split over runs); a file packed by gzip,
// bzip2 or xz unpacked; RTF by its text; any file by its bytes, as UTF-8,
// as UTF-16 in both byte orders, with or without a byte order mark, and in
// a single-byte code page. A file that holds a redacted word goes, and so
// does one that cannot be read: a PDF that cannot be opened, a zip or a
// packed file that cannot be unpacked (or would unpack to too much), bytes
// that are neither text nor a format read here, files nested deeper than a
// few levels. A picture in an office document's archive is searched by its
// bytes and kept.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "redact/term_removal.h"

namespace folvane::redact {

// The text of every page of a PDF, or nothing when it cannot be opened
// without a password or read.
using PdfPagesText = std::function<std::optional<std::string>(std::span<const std::uint8_t>)>;

class AttachmentReading {
 public:
  AttachmentReading(const TermRemoval& terms, PdfPagesText pdf_text);

  // Whether the file's data must go from the document.
  bool must_go(std::span<const std::uint8_t> data) const { return must_go(data, 0, false); }

 private:
  // `archived`: a part of a zip archive.
  bool must_go(std::span<const std::uint8_t> data, int depth, bool archived) const;
  bool text_holds(std::string_view text) const;
  // TermRemoval::holds, a piece at a time.
  bool searched_text_holds(std::string_view text) const;
  bool pdf_must_go(std::span<const std::uint8_t> data, int depth) const;
  bool zip_must_go(std::span<const std::uint8_t> data, int depth) const;

  const TermRemoval* terms_;
  PdfPagesText pdf_text_;
};

}  // namespace folvane::redact
