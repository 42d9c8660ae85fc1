// Memory that runs out during a run is said as such, never taken for a
// fault of the document or of the file written. qpdf lets std::bad_alloc
// pass from most of its work, but an object it cannot read for want of
// memory it reports as a warning and reads as null.
#pragma once

#include <vector>

#include "compress/qpdf_model.h"

namespace folvane::compress {

inline constexpr const char* kOutOfMemory = "te weinig geheugen; er is niets geschreven";

// Whether one of `warnings` (QPDF::getWarnings) is memory that ran out.
bool warned_of_memory(const std::vector<QPDFExc>& warnings);

}  // namespace folvane::compress
