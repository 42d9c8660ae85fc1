// An attached file read as what it is, to decide whether it may stay in a
// redacted document: a PDF by its pages' text (through the engine) and by
// every string and stream qpdf reads in it, its own attached files
// included; a zip archive (office and ODF files) by each file in it, XML
// also without its tags (a word split over runs); any file by its bytes,
// as UTF-8 and as UTF-16 in both byte orders, with or without a byte order
// mark. A file that holds a redacted word goes, and so does one that
// claims a form it does not have: a PDF that cannot be opened, a zip that
// cannot be unpacked, files nested deeper than a few levels.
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
  bool must_go(std::span<const std::uint8_t> data) const { return must_go(data, 0); }

 private:
  bool must_go(std::span<const std::uint8_t> data, int depth) const;
  bool text_holds(std::string_view text) const;
  // TermRemoval::holds, a piece at a time.
  bool searched_text_holds(std::string_view text) const;
  bool pdf_must_go(std::span<const std::uint8_t> data, int depth) const;
  bool zip_must_go(std::span<const std::uint8_t> data, int depth) const;

  const TermRemoval* terms_;
  PdfPagesText pdf_text_;
};

}  // namespace folvane::redact
