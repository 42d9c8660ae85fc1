// Drawing freehand strokes onto a page: each stroke one stroked path with
// round caps and joins, smoothed through the midpoints of its points. Runs
// on the engine thread.
#pragma once

#include <vector>

#include "edit/colour.h"
#include "edit/ink_path.h"
#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::edit {

struct InkRequest {
  bridge::u32 page = 0;
  bridge::PdfNormRect rect;  // the box the drawing fills, fractions of the page as shown
  std::vector<std::vector<InkPoint>> strokes;  // fractions of rect from its top-left corner
  Rgba8 colour;
  float width = 0;  // a fraction of rect's width
};

engine::Result<bridge::Unit> add_ink(const pdfium::Pdfium& api, engine::EngineDoc& doc, const InkRequest& request);

}  // namespace folvane::edit
