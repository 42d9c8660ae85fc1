// Lines of runs: runs of one direction and (nearly) one baseline, ordered
// along the line; optionally split where a wide gap separates two runs.
#pragma once

#include <vector>

#include "text/text_runs.h"

namespace folvane::text {

// Non-empty; the first run is the line's reference for joining.
using PageTextLine = std::vector<PageTextRun>;

// Consumes the runs. Lines come by creation (the baseline of their first
// run, top of the page first for upright text); split pieces left to right.
std::vector<PageTextLine> group_lines(std::vector<PageTextRun> runs, bool split_at_gaps);

// The dominant run of a line.
const PageTextRun& dominant_run(const PageTextLine& line);

}  // namespace folvane::text
