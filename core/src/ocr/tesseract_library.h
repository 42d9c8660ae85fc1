// Tesseract, loaded the first time a page is recognised. With the image and
// network libraries it brings along it is most of what opening the core
// would otherwise cost, and most sessions never recognise a page. Called
// through its C interface, which the library keeps stable.
#pragma once

#include <tesseract/capi.h>

namespace folvane::ocr {

struct TesseractLibrary {
  decltype(&TessBaseAPICreate) create;
  decltype(&TessBaseAPIDelete) destroy;
  decltype(&TessBaseAPIInit3) init;
  decltype(&TessBaseAPIEnd) end;
  decltype(&TessBaseAPIClear) clear;
  decltype(&TessBaseAPISetPageSegMode) set_page_seg_mode;
  decltype(&TessBaseAPISetImage) set_image;
  decltype(&TessBaseAPISetSourceResolution) set_source_resolution;
  decltype(&TessBaseAPIRecognize) recognize;
  decltype(&TessBaseAPIGetIterator) get_iterator;
  decltype(&TessResultIteratorDelete) delete_iterator;
  decltype(&TessResultIteratorNext) next;
  decltype(&TessResultIteratorGetUTF8Text) utf8_text;
  decltype(&TessResultIteratorGetPageIteratorConst) page_iterator;
  decltype(&TessPageIteratorBoundingBox) bounding_box;
  decltype(&TessPageIteratorIsAtFinalElement) is_at_final_element;
  decltype(&TessDeleteText) delete_text;
};

// The library's functions; null when it cannot be loaded or lacks one of
// them. Loaded once, on the first call, from any thread.
const TesseractLibrary* tesseract_library();

}  // namespace folvane::ocr
