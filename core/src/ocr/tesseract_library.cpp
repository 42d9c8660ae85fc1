/*
 * Binds Tesseract's C functions at run time into one static table and hands it out by pointer. The
 * first request does the loading and its answer is kept, a failure included, so a library
 * installed later is not noticed until the process restarts.
 */
#include "ocr/tesseract_library.h"

#include <dlfcn.h>

#include "util/library_symbol.h"

namespace folvane::ocr {
namespace {

using util::bind_symbol;

// The name Debian's libtesseract5 installs.
constexpr const char* kLibraryName = "libtesseract.so.5";

const TesseractLibrary* load() {
  // RTLD_NOW makes unresolved references fail here instead of halfway through a page; RTLD_LOCAL
  // keeps the library's symbols out of later global lookups.
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static TesseractLibrary api;
  // The chain stops at the first name that fails, which leaves the remaining pointers null. The
  // null return keeps such a partial table from callers.
  const bool complete =
      bind_symbol(library, "TessBaseAPICreate", api.create) && bind_symbol(library, "TessBaseAPIDelete", api.destroy) &&
      bind_symbol(library, "TessBaseAPIInit3", api.init) && bind_symbol(library, "TessBaseAPIEnd", api.end) &&
      bind_symbol(library, "TessBaseAPIClear", api.clear) &&
      bind_symbol(library, "TessBaseAPISetPageSegMode", api.set_page_seg_mode) &&
      bind_symbol(library, "TessBaseAPISetImage", api.set_image) &&
      bind_symbol(library, "TessBaseAPISetSourceResolution", api.set_source_resolution) &&
      bind_symbol(library, "TessBaseAPIRecognize", api.recognize) &&
      bind_symbol(library, "TessBaseAPIGetIterator", api.get_iterator) &&
      bind_symbol(library, "TessResultIteratorDelete", api.delete_iterator) &&
      bind_symbol(library, "TessResultIteratorNext", api.next) &&
      bind_symbol(library, "TessResultIteratorGetUTF8Text", api.utf8_text) &&
      bind_symbol(library, "TessResultIteratorGetPageIteratorConst", api.page_iterator) &&
      bind_symbol(library, "TessPageIteratorBoundingBox", api.bounding_box) &&
      bind_symbol(library, "TessPageIteratorIsAtFinalElement", api.is_at_final_element) &&
      bind_symbol(library, "TessDeleteText", api.delete_text);
  // The library stays loaded for the life of the process either way.
  return complete ? &api : nullptr;
}

}  // namespace

const TesseractLibrary* tesseract_library() {
  // Threads that arrive during the first call wait for it to finish.
  static const TesseractLibrary* const library = load();
  return library;
}

}  // namespace folvane::ocr
