// Whether PDFium read every page dictionary of a file as the file holds it.
// PDFium's parser gives up on a value nested deeper than its bound and reads
// the dictionary around it without its later keys: a page whose first key
// holds such a value is read without /Resources, /MediaBox, /Contents or
// /Parent, and PDFium's rewrite would write it so, emptied. Its rewrite of a
// document is therefore held against the file it read, page by page, before
// anything is written from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"

namespace folvane::save {

// The refusal's text, before what was found.
inline constexpr const char* kPageNotSafe = "deze pagina kan niet veilig worden opgeslagen";

// Nothing when every page of `read_from` (the file PDFium read, opened with
// `password`) that PDFium's rewrite `written` still holds keeps every key
// it had, each value as deeply nested as it was; otherwise the refusal,
// naming the first such page and what it lost. A file qpdf cannot read is
// not judged (nothing to hold the rewrite against).
std::optional<engine::EngineError> pages_lost_in_rewrite(std::span<const std::uint8_t> read_from,
                                                         std::span<const std::uint8_t> written,
                                                         const std::optional<std::string>& password);

}  // namespace folvane::save
