#include "ocr/tesseract_recognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <utility>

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

Recognizer::Recognizer(std::unique_ptr<tesseract::TessBaseAPI> api, std::string language)
    : api_(std::move(api)), language_(std::move(language)) {}
Recognizer::Recognizer(Recognizer&&) noexcept = default;
Recognizer& Recognizer::operator=(Recognizer&&) noexcept = default;
Recognizer::~Recognizer() {
  if (api_) api_->End();
}

std::optional<Recognizer> Recognizer::create(const std::string& folder, const std::vector<std::string>& languages) {
  for (const std::string& language : languages) {
    try {
      auto api = std::make_unique<tesseract::TessBaseAPI>();
      if (api->Init(folder.c_str(), language.c_str(), tesseract::OEM_DEFAULT) != 0) {
        api->End();
        continue;
      }
      // The tesseract command's default; the library's own is a single block.
      api->SetPageSegMode(tesseract::PSM_AUTO);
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
  try {
    api_->SetImage(rgba.data(), static_cast<int>(width), static_cast<int>(height), 4, static_cast<int>(width) * 4);
    api_->SetSourceResolution(dots_per_inch);
    if (api_->Recognize(nullptr) != 0) return std::string("de herkenning is mislukt");
    std::vector<PixelWord> words;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) {
      api_->Clear();
      return words;  // nothing found on the page
    }
    constexpr auto kWord = tesseract::RIL_WORD;
    do {
      if (it->Empty(kWord)) continue;
      PixelWord word;
      if (!it->BoundingBox(kWord, &word.left, &word.top, &word.right, &word.bottom)) continue;
      std::unique_ptr<char[]> text(it->GetUTF8Text(kWord));
      if (!text) continue;
      word.text = text.get();
      word.line_end = it->IsAtFinalElement(tesseract::RIL_TEXTLINE, kWord);
      words.push_back(std::move(word));
    } while (it->Next(kWord));
    it.reset();
    api_->Clear();
    return words;
  } catch (const std::bad_alloc&) {
    return std::string("onvoldoende geheugen");
  } catch (...) {
    return std::string("onverwachte fout van de herkenning");
  }
}

}  // namespace folvane::ocr
