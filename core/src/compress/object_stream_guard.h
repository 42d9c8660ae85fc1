// Object streams of the input are unpacked whole by the reader the moment
// one of their objects is read. A stream that would unpack beyond the cap
// (a Flate bomb, which could end the process) is found first, by counting
// its output without keeping it.
#pragma once

#include <cstdint>

#include "compress/qpdf_model.h"

namespace folvane::compress {

inline constexpr std::uint64_t kMaxObjectStreamBytes = std::uint64_t{64} << 20;

// Whether some object stream that the cross-reference data names unpacks
// to more than kMaxObjectStreamBytes. A stream that cannot be read or
// unpacked for another reason does not count: the reader deals with it.
bool has_oversized_object_stream(QPDF& pdf);

}  // namespace folvane::compress
