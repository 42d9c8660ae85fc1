#include "ocr/tesseract_library.h"

#include <dlfcn.h>

namespace folvane::ocr {
namespace {

// The name Debian's libtesseract5 installs.
constexpr const char* kLibraryName = "libtesseract.so.5";

template <class F>
bool bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(library, name));
  return slot != nullptr;
}

const TesseractLibrary* load() {
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static TesseractLibrary api;
  const bool complete =
      bind(library, "TessBaseAPICreate", api.create) && bind(library, "TessBaseAPIDelete", api.destroy) &&
      bind(library, "TessBaseAPIInit3", api.init) && bind(library, "TessBaseAPIEnd", api.end) &&
      bind(library, "TessBaseAPIClear", api.clear) &&
      bind(library, "TessBaseAPISetPageSegMode", api.set_page_seg_mode) &&
      bind(library, "TessBaseAPISetImage", api.set_image) &&
      bind(library, "TessBaseAPISetSourceResolution", api.set_source_resolution) &&
      bind(library, "TessBaseAPIRecognize", api.recognize) &&
      bind(library, "TessBaseAPIGetIterator", api.get_iterator) &&
      bind(library, "TessResultIteratorDelete", api.delete_iterator) &&
      bind(library, "TessResultIteratorNext", api.next) &&
      bind(library, "TessResultIteratorGetUTF8Text", api.utf8_text) &&
      bind(library, "TessResultIteratorGetPageIteratorConst", api.page_iterator) &&
      bind(library, "TessPageIteratorBoundingBox", api.bounding_box) &&
      bind(library, "TessPageIteratorIsAtFinalElement", api.is_at_final_element) &&
      bind(library, "TessDeleteText", api.delete_text);
  // The library stays loaded for the life of the process either way.
  return complete ? &api : nullptr;
}

}  // namespace

const TesseractLibrary* tesseract_library() {
  static const TesseractLibrary* const library = load();
  return library;
}

}  // namespace folvane::ocr
