// The page tree of a file checked for loops before any page is copied: a
// /Kids entry that leads back to a node already met, or a /Parent chain that
// comes back to itself, would make PDFium's page copy run forever on the
// engine thread. A tree deeper than kMaxPageTreeDepth counts as looping too:
// PDFium reads no page below that depth, and qpdf's page walks recurse once
// per level.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/engine_doc.h"
#include "engine/engine_error.h"

class QPDF;

namespace folvane::engine {

// The text an unreadable document is refused with.
inline constexpr const char* kUnreadableDocument = "geen geldig PDF-bestand, of het bestand is beschadigd";

// Nothing when the tree has no loop; otherwise the unreadable-document
// error. A file qpdf cannot read at all gives the same error. `password`
// opens a protected file.
std::optional<EngineError> page_tree_loop(std::span<const std::uint8_t> file,
                                          const std::optional<std::string>& password);

// The deepest page tree a document may have (PDFium's own bound).
inline constexpr int kMaxPageTreeDepth = 1024;

// Whether the page tree of a file qpdf has read loops (or is deeper than
// kMaxPageTreeDepth). Walked by a list of work, each /Parent chain followed
// once, so that the check takes time in proportion to the tree.
bool page_tree_loops(QPDF& pdf);

// What one walk of a document's page tree finds: whether the tree loops (as
// page_tree_loops says), and the first bound its structure passes (as
// navigation::structure_too_large says).
struct StructureFindings {
  bool loops = false;
  std::optional<std::string> too_large;
};

// Both checks in one walk over a file qpdf has read, each node looked at
// once. With `drop_pages` (a reading thrown away afterwards) each page is
// dropped from the reading once looked at.
StructureFindings structure_findings(QPDF& pdf, bool drop_pages = false);

// The same for a file, on a reading of its own that drops each page once
// looked at: one reading where page_tree_loop and
// navigation::structure_too_large would each take one. None when qpdf
// cannot read the file. `password` opens a protected file.
std::optional<StructureFindings> structure_findings(std::span<const std::uint8_t> file,
                                                    const std::optional<std::string>& password);

// The same check for an open document, before a command copies or moves
// its pages: the tree of the file it was read from (a document rewritten in
// memory keeps the tree it was read with), or of PDFium's copy of it when qpdf
// cannot read that file. Checked once per document: the answer is kept.
std::optional<EngineError> page_tree_loop(const Pdfium& api, const EngineDoc& doc);

// The checks before a command walks, copies or writes a document whole:
// its page tree (page_tree_loop), then its outline, the actions its links,
// outline items and open action start, and its name trees against their
// bounds (navigation/walk_limits), as merge and redaction apply them; past
// one, the error "<refused_as>: <the bound passed>". PDFium's page copy and
// qpdf's page walks recurse along these structures: none is handed one
// past its bound. Looked at once per document, in the same walk of its
// file as the page tree when that has not been checked yet.
std::optional<EngineError> structure_refusal(const Pdfium& api, const EngineDoc& doc, const std::string& refused_as);

}  // namespace folvane::engine
