// Placing a raster image on a page as one image object that fills a
// rectangle, its top row at the rectangle's displayed top. Runs on the
// engine thread.
#pragma once

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::edit {

struct ImageRequest {
  bridge::u32 page = 0;
  bridge::Bytes rgba;  // straight alpha, rows top to bottom, no gaps
  bridge::u32 width = 0, height = 0;
  bridge::PdfNormRect rect;  // fractions of the page as shown
};

engine::Result<bridge::Unit> add_image(const pdfium::Pdfium& api, engine::EngineDoc& doc, const ImageRequest& request);

}  // namespace folvane::edit
