// The written file read back with qpdf before the run reports success: a
// file other readers would have to repair is not handed out as compressed.
#pragma once

#include <cstddef>

#include "compress/qpdf_model.h"
#include "folvane/bridge/types.h"

namespace folvane::compress {

inline constexpr const char* kUncleanOutput =
    "het verkleinde document zou niet foutloos leesbaar zijn; er is niets geschreven";

// Whether qpdf reads `output` without a warning (no repair of its
// cross-reference data, every object found) and finds `pages` pages.
// Memory that runs out while it reads says nothing about the file: it
// throws std::bad_alloc.
bool reads_back_cleanly(const bridge::Bytes& output, std::size_t pages);

}  // namespace folvane::compress
