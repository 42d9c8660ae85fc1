// Text recognition through the bridge, on an A4 scan made as the tests make
// it: id 32 against the tesseract command on the core's own render of the
// page at the recognition size (id 42, written as PNG with its 300 dpi), both
// on one thread (the core recognises each page on its own worker), medians of
// three; the words the saved text layer gives against the command's words;
// and id 11 placing 1,000 words against 100 on a blank page. Goals: id 32 at
// most 1.1 × the command, 0 differing words, 1,000 words at most 12 × 100.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_calls.h"
#include "ocr/recognition_tools.h"
#include "ocr/scan_fixtures.h"
#include "ocr/scratch_folder.h"
#include "text_fixtures/text_pdf.h"

using namespace folvane;
using namespace folvane::bench;
using bridge::List;
using bridge::Opt;
using bridge::PdfRecognizedText;
using bridge::Str;
using bridge::u32;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Words of the saved layer missing from the command's, and the other way round.
int differing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::map<std::string, int> count;
  for (const auto& w : a) ++count[w];
  for (const auto& w : b) --count[w];
  int n = 0;
  for (const auto& [w, c] : count) n += std::abs(c);
  return n;
}

double place_words(const bridge::Bytes& page, int words) {
  List<PdfRecognizedText> list;
  for (int i = 0; i < words; ++i) {
    const float x = static_cast<float>(i % 10) / 10.0f, y = static_cast<float>(i / 10 % 100) / 100.0f;
    list.push_back({"woord" + std::to_string(i), x, y, 0.08f, 0.008f});
  }
  std::vector<double> times;
  for (int round = 0; round < 3; ++round) {
    const u32 doc = open(page);
    const auto t = Clock::now();
    call_ok(11, test::CoreHarness::args(doc, u32{0}, list));
    times.push_back(seconds_since(t));
    test::core().call_sync(15, test::CoreHarness::args(doc));
  }
  return median(times);
}

}  // namespace

int main() {
  call_ok(25, test::CoreHarness::args(Opt<Str>{}));
  test::ScratchFolder folder;
  const std::string scan = test::make_scan(folder.path(), "upright");
  if (scan.empty()) return 1;
  const bridge::Bytes pdf = test::read_file(scan);

  u32 doc = open(pdf);
  const auto image = call_ok(42, test::CoreHarness::args(doc, u32{0}, u32{2479}, u32{3508})).value<bridge::PdfRendered>();
  const std::string png = folder / "render.png";
  test::write_png(png, image, 300);

  std::vector<double> tool_times, core_times;
  u32 words = 0;
  for (int round = 0; round < 3; ++round) {
    auto t = Clock::now();
    test::run_tool("OMP_THREAD_LIMIT=1 tesseract '" + png + "' - -l nld > /dev/null");
    tool_times.push_back(seconds_since(t));
    const u32 fresh = open(pdf);
    t = Clock::now();
    words = call_ok(32, test::CoreHarness::args(fresh, u32{0}, Opt<Str>("nl"))).value<u32>();
    core_times.push_back(seconds_since(t));
    if (round == 0) doc = fresh;
  }
  const std::string saved = folder / "searchable.pdf";
  call_ok(46, test::CoreHarness::args(doc, Str(saved)));
  const auto tool_words = test::texts_of(test::tesseract_words(png, "nld"));
  const auto layer_words = test::words_of(test::run_tool("(pdftotext -enc UTF-8 '" + saved + "' - 2>/dev/null)").output);

  std::printf("id 32 on an A4 scan: %.3f s, tesseract command %.3f s: ratio %.2f (goal <= 1.1)\n", median(core_times),
              median(tool_times), median(core_times) / median(tool_times));
  std::printf("words: id 32 %u, command %zu, saved layer %zu; differing %d (goal 0)\n", words, tool_words.size(),
              layer_words.size(), differing(tool_words, layer_words));

  const bridge::Bytes blank = test::text_pdf({{""}});
  const double hundred = place_words(blank, 100), thousand = place_words(blank, 1000);
  std::printf("id 11: 100 words %.4f s, 1000 words %.4f s: ratio %.1f (goal <= 12)\n", hundred, thousand,
              thousand / hundred);
  return 0;
}
