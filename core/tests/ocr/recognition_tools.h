// What the independent tools make of a page: the tesseract command's words
// on a PNG of the core's own render, and the words pdftotext extracts.
#pragma once

#include <allheaders.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"

namespace folvane::test {

struct ToolWord {
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;
};

// Writes RGBA pixels as a PNG that records its resolution.
inline bool write_png(const std::string& path, const bridge::PdfRendered& image, int dots_per_inch) {
  PIX* pix = pixCreate(static_cast<l_int32>(image.width), static_cast<l_int32>(image.height), 32);
  if (pix == nullptr) return false;
  l_uint32* data = pixGetData(pix);
  const l_int32 wpl = pixGetWpl(pix);
  for (bridge::u32 y = 0; y < image.height; ++y) {
    for (bridge::u32 x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
      l_uint32 value = 0;
      composeRGBPixel(p[0], p[1], p[2], &value);
      data[y * wpl + x] = value;
    }
  }
  pixSetResolution(pix, dots_per_inch, dots_per_inch);
  const bool ok = pixWrite(path.c_str(), pix, IFF_PNG) == 0;
  pixDestroy(&pix);
  return ok;
}

// The words of `tesseract <png> - -l <language> tsv`, in its order (on one
// thread, as the core recognises: the same words, without OpenMP's spinning).
inline std::vector<ToolWord> tesseract_words(const std::string& png, const std::string& language) {
  const ToolResult r = run_tool("(OMP_THREAD_LIMIT=1 tesseract '" + png + "' - -l " + language + " tsv 2>/dev/null)");
  std::vector<ToolWord> words;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, '\t')) cells.push_back(cell);
    if (cells.size() < 12 || cells[0] != "5") continue;
    const std::string text = cells[11];
    if (text.find_first_not_of(" \r") == std::string::npos) continue;
    words.push_back({text, std::stoi(cells[6]), std::stoi(cells[7]), std::stoi(cells[8]), std::stoi(cells[9])});
  }
  return words;
}

// The words of a text, split at white space.
inline std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

inline std::vector<std::string> texts_of(const std::vector<ToolWord>& words) {
  std::vector<std::string> out;
  for (const ToolWord& w : words) out.push_back(w.text);
  return out;
}

// Intersection over union of two rectangles given as left, top, width, height.
inline double iou(double l1, double t1, double w1, double h1, double l2, double t2, double w2, double h2) {
  const double iw = std::min(l1 + w1, l2 + w2) - std::max(l1, l2);
  const double ih = std::min(t1 + h1, t2 + h2) - std::max(t1, t2);
  if (iw <= 0 || ih <= 0) return 0;
  const double inter = iw * ih;
  return inter / (w1 * h1 + w2 * h2 - inter);
}

}  // namespace folvane::test
