// Documents for the print tests, made here, and the engine started from the
// program folder.
#pragma once

#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::test {

// Pages of the given sizes in points, each with a pure red rectangle over
// its left half.
bridge::Bytes sized_pages_pdf(const std::vector<std::pair<float, float>>& sizes);
// `count` small blank pages sharing one content stream.
bridge::Bytes many_pages_pdf(int count);
// Three pages whose page tree's second kid is no page.
bridge::Bytes broken_second_kid_pdf();
// A page tree without kids: no pages at all.
bridge::Bytes no_pages_pdf();

// Starts the engine and opens the bytes; the handle.
bridge::u32 open_for_print(const bridge::Bytes& pdf);

}  // namespace folvane::test
