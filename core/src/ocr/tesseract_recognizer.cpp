#include "ocr/tesseract_recognizer.h"

#include <dlfcn.h>

#include <utility>

#include "ocr/tesseract_library.h"

namespace folvane::ocr {
namespace {

// Tesseract spreads parts of its work over OpenMP teams of a size it fixes
// itself. Pages already run side by side on the bridge's workers, and a
// team's threads spin while they wait: on a busy machine one A4 page took
// 54 s instead of 2 s. So every parallel region runs on the thread that
// reaches it (no active levels; the core uses OpenMP nowhere else). The
// runtime is the one Tesseract was linked with, when it was.
void recognise_on_this_thread_only() {
  using SetLevels = void (*)(int);
  static const SetLevels set_levels = [] {
    void* runtime = ::dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
    return runtime != nullptr ? reinterpret_cast<SetLevels>(::dlsym(runtime, "omp_set_max_active_levels")) : nullptr;
  }();
  if (set_levels != nullptr) set_levels(0);
}

}  // namespace

Recognizer::Recognizer(Api api, std::string language) : api_(std::move(api)), language_(std::move(language)) {}
Recognizer::Recognizer(Recognizer&&) noexcept = default;
Recognizer& Recognizer::operator=(Recognizer&&) noexcept = default;
Recognizer::~Recognizer() = default;

void Recognizer::Release::operator()(tesseract::TessBaseAPI* api) const {
  const TesseractLibrary* tess = tesseract_library();
  tess->end(api);
  tess->destroy(api);
}

std::optional<Recognizer> Recognizer::create(const std::string& folder, const std::vector<std::string>& languages) {
  const TesseractLibrary* tess = tesseract_library();
  if (tess == nullptr) return std::nullopt;
  for (const std::string& language : languages) {
    try {
      Api api(tess->create());
      if (!api || tess->init(api.get(), folder.c_str(), language.c_str()) != 0) continue;
      // The tesseract command's default; the library's own is a single block.
      tess->set_page_seg_mode(api.get(), tesseract::PSM_AUTO);
      return Recognizer(std::move(api), language);
    } catch (...) {
    }
  }
  return std::nullopt;
}

util::Expected<std::vector<PixelWord>, std::string> Recognizer::recognize(std::span<const std::uint8_t> rgba,
                                                                          std::uint32_t width, std::uint32_t height,
                                                                          int dots_per_inch) {
  if (width == 0 || height == 0 || width > kTesseractMaxSide || height > kTesseractMaxSide ||
      rgba.size() < std::uint64_t{width} * height * 4) {
    return std::string("ongeldig beeld");
  }
  recognise_on_this_thread_only();
  const TesseractLibrary* tess = tesseract_library();
  tesseract::TessBaseAPI* api = api_.get();
  try {
    tess->set_image(api, rgba.data(), static_cast<int>(width), static_cast<int>(height), 4,
                    static_cast<int>(width) * 4);
    tess->set_source_resolution(api, dots_per_inch);
    if (tess->recognize(api, nullptr) != 0) return std::string("de herkenning is mislukt");
    std::vector<PixelWord> words;
    const auto drop_iterator = [tess](tesseract::ResultIterator* it) { tess->delete_iterator(it); };
    std::unique_ptr<tesseract::ResultIterator, decltype(drop_iterator)> it(tess->get_iterator(api), drop_iterator);
    if (!it) {
      tess->clear(api);
      return words;  // nothing found on the page
    }
    const auto drop_text = [tess](char* text) { tess->delete_text(text); };
    constexpr auto kWord = tesseract::RIL_WORD;
    do {
      const tesseract::PageIterator* place = tess->page_iterator(it.get());
      PixelWord word;
      // False where there is no word (an empty page).
      if (!tess->bounding_box(place, kWord, &word.left, &word.top, &word.right, &word.bottom)) continue;
      std::unique_ptr<char, decltype(drop_text)> text(tess->utf8_text(it.get(), kWord), drop_text);
      if (!text) continue;
      word.text = text.get();
      word.line_end = tess->is_at_final_element(place, tesseract::RIL_TEXTLINE, kWord);
      words.push_back(std::move(word));
    } while (tess->next(it.get(), kWord));
    it.reset();
    tess->clear(api);
    return words;
  } catch (const std::bad_alloc&) {
    return std::string("onvoldoende geheugen");
  } catch (...) {
    return std::string("onverwachte fout van de herkenning");
  }
}

}  // namespace folvane::ocr
