// The recognition engine: Tesseract 5, loaded on first use. One engine per
// call, created and used on the calling thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/expected.h"

namespace tesseract {
class TessBaseAPI;
}

namespace folvane::ocr {

// Tesseract's largest image side.
inline constexpr std::uint32_t kTesseractMaxSide = 32767;

// One recognised word: its box in image pixels (right and bottom exclusive),
// its text in UTF-8, and whether it ends its line of text.
struct PixelWord {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool line_end = false;
};

class Recognizer {
 public:
  // The engine for the first of the candidate languages that loads from the
  // folder; nothing when none does. Needs `tesseract_library()`.
  static std::optional<Recognizer> create(const std::string& folder, const std::vector<std::string>& languages);
  Recognizer(Recognizer&&) noexcept;
  Recognizer& operator=(Recognizer&&) noexcept;
  ~Recognizer();

  // The data name the engine was loaded with.
  const std::string& language() const { return language_; }

  // The words of an RGBA image (rows of width × 4 bytes) in reading order,
  // with automatic page segmentation; the error is a Dutch description.
  util::Expected<std::vector<PixelWord>, std::string> recognize(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                                std::uint32_t height, int dots_per_inch);

 private:
  struct Release {
    void operator()(tesseract::TessBaseAPI* api) const;
  };
  using Api = std::unique_ptr<tesseract::TessBaseAPI, Release>;

  Recognizer(Api api, std::string language);
  Api api_;
  std::string language_;
};

}  // namespace folvane::ocr
