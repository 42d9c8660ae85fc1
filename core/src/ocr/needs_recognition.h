// Whether a page carries so little text that it should be recognised.
#pragma once

#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::ocr {

// Pages with fewer characters than this (white space not counted) need
// recognition.
inline constexpr int kTextPageCharacters = 16;

// The answer for page `page` of the open document `doc`: its text within
// (0, 0) to (page width, page height) in page space, as PDFium reports the
// size, has fewer than kTextPageCharacters characters that are not white space.
engine::Result<bool> needs_ocr_job(bridge::u32 doc, bridge::u32 page);

}  // namespace folvane::ocr
