// Memory that runs out during a run is said as such, never taken for a
// fault of the document or of the file written. qpdf lets std::bad_alloc
// pass from most of its work, but an object it cannot read for want of
// memory it reports as a warning and reads as null, and zlib's lack of
// memory it passes on in an exception of its own.
#pragma once

#include <exception>
#include <vector>

#include "compress/qpdf_model.h"

namespace folvane::compress {

inline constexpr const char* kOutOfMemory = "te weinig geheugen; er is niets geschreven";

// Whether one of `warnings` (QPDF::getWarnings) is memory that ran out.
bool warned_of_memory(const std::vector<QPDFExc>& warnings);

// Whether `e` is memory that ran out: std::bad_alloc, or an exception qpdf
// worded from one or from zlib's "insufficient memory".
bool is_memory_shortage(const std::exception& e);

}  // namespace folvane::compress
