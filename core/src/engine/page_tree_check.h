// The page tree of a file checked for loops before any page is copied: a
// /Kids entry that leads back to a node already met, or a /Parent chain that
// comes back to itself, would make PDFium's page copy run forever on the
// engine thread.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"

namespace folvane::engine {

// The text an unreadable document is refused with.
inline constexpr const char* kUnreadableDocument = "geen geldig PDF-bestand, of het bestand is beschadigd";

// Nothing when the tree has no loop; otherwise the unreadable-document
// error. A file qpdf cannot read at all gives the same error. `password`
// opens a protected file.
std::optional<EngineError> page_tree_loop(std::span<const std::uint8_t> file,
                                          const std::optional<std::string>& password);

}  // namespace folvane::engine
