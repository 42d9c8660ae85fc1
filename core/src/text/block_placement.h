// The geometry of a text block for placing a text box over it: where each
// line starts and where its baseline lies, the distance between lines, the
// block's width and its text size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_error.h"
#include "text/line_grouping.h"
#include "util/expected.h"

namespace folvane::text {

struct BlockPlacement {
  std::vector<PointF> line_origins;  // per line: left and baseline in page fractions
  float line_height = 0;             // points
  float width = 0;                   // points
  float font_size = 0;               // points
};

using PlacementResult = util::Expected<BlockPlacement, engine::EngineError>;

float block_start(const std::vector<PageTextLine>& lines);
float block_end(const std::vector<PageTextLine>& lines);
// Baseline of each line's dominant run minus that of the next line's.
std::vector<float> baseline_gaps(const std::vector<PageTextLine>& lines);
// Per line: its left end and its dominant baseline in page fractions.
std::vector<PointF> line_anchors_normalised(const std::vector<PageTextLine>& lines, const DisplayFrame& frame);

// The step from a line, given by its object's displayed matrix and size, to
// the next line below it: the nearest same-size text object that starts
// under it, else 1.2 × size. In displayed points.
PointF next_line_offset(const std::vector<TextObjectFacts>& objects, const DisplayFrame& frame,
                        std::uint32_t skipped_object, const Matrix& displayed, float size);

// The placement of the block made of the objects `indices` (any order,
// repeats allowed) among the page's text objects.
PlacementResult place_block(const std::vector<TextObjectFacts>& objects, const DisplayFrame& frame,
                            std::vector<std::uint32_t> indices);

}  // namespace folvane::text
