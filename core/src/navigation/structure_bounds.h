// A quick look at a file before the long work of a merge or a redaction
// starts (PDFium writing the document out takes a while for a file of a
// million objects): whether its outline, its name trees, or the actions its
// outline items, links and open action start, pass their bounds
// (navigation/walk_limits).
// The walks of the merge and the redaction keep their own bounds; this
// only lets them refuse early.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QPDF;

namespace folvane::navigation {

// The Dutch description of the first bound the file passes; nothing when
// it passes none, or when qpdf cannot read it (the later walks decide).
// `password` opens a protected file.
std::optional<std::string> structure_too_large(std::span<const std::uint8_t> file,
                                               const std::optional<std::string>& password);

// The same for a file qpdf has read.
std::optional<std::string> structure_too_large(QPDF& pdf);

}  // namespace folvane::navigation
