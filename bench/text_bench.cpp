// Page text through the bridge: searching a generated 1000-page text
// document page by page (id 50) and as a whole (id 21), against pdftotext
// piped to grep; and text items (id 61) and blocks (id 60) of dense pages.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_calls.h"
#include "engine/pdf_builder.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using bridge::List;
using bridge::u32;
using namespace folvane::bench;

namespace {

const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo",  "foxtrot", "golf",   "hotel",
                              "india", "juliet", "kilo",   "lima",  "mike", "november", "oscar", "papa"};

// A PDF of the given page contents on A4 pages, Helvetica as /F1.
Bytes pdf_of(const std::vector<std::string>& contents) {
  PdfBuilder builder;
  for (const std::string& c : contents) {
    PageRecipe page;
    page.content = c;
    page.media_box = "[0 0 595 842]";
    builder.page(std::move(page));
  }
  return builder.build();
}

// 45 lines of 8 words, one text object a line.
std::string text_page(int page) {
  std::string c;
  for (int line = 0; line < 45; ++line) {
    c += "BT /F1 10 Tf 50 " + std::to_string(800 - 17 * line) + " Td (";
    for (int w = 0; w < 8; ++w) c += std::string(kWords[(page * 7 + line * 3 + w * 5) % 16]) + " ";
    c += ") Tj ET\n";
  }
  return c;
}

// `objects` text objects of one word each, in a grid.
std::string dense_page(int objects) {
  const int columns = 40, rows = (objects + columns - 1) / columns;
  const float step_y = 800.0f / static_cast<float>(rows);
  std::string c;
  for (int i = 0; i < objects; ++i) {
    const int col = i % columns, row = i / columns;
    c += "BT /F1 4 Tf " + std::to_string(20 + 14 * col) + " " + std::to_string(820 - step_y * static_cast<float>(row)) +
         " Td (" + kWords[i % 16] + ") Tj ET\n";
  }
  return c;
}

double time_pdftotext_grep(const std::string& path, const char* word) {
  const auto t = Clock::now();
  const std::string command = "pdftotext " + path + " - | grep -c -i " + word + " > /dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "pdftotext | grep failed\n");
  return seconds_since(t);
}

}  // namespace

int main() {
  call_ok(25, CoreHarness::args(bridge::Opt<bridge::Str>{}));

  const int pages = 1000;
  std::vector<std::string> contents;
  for (int p = 0; p < pages; ++p) contents.push_back(text_page(p));
  const Bytes book = pdf_of(contents);
  const std::string path = "/tmp/folvane-text-bench-" + std::to_string(::getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(book.data()),
                                              static_cast<std::streamsize>(book.size()));
  const u32 doc = open(book);
  const char* word = "november";

  auto t = Clock::now();
  std::size_t hits = 0;
  for (u32 p = 0; p < pages; ++p) {
    hits += call_ok(50, CoreHarness::args(doc, p, std::string(word), false)).value<List<bridge::PdfSearchHit>>().size();
  }
  const double search_seconds = seconds_since(t);
  t = Clock::now();
  const std::size_t found =
      call_ok(21, CoreHarness::args(doc, std::string(word), false)).value<List<bridge::PdfTextHit>>().size();
  const double find_seconds = seconds_since(t);
  const double grep_seconds = time_pdftotext_grep(path, word);
  std::remove(path.c_str());

  std::printf("1000 pages, \"%s\": %zu hits by id 50, %zu by id 21\n", word, hits, found);
  std::printf("id 50 page by page:        %8.3f s  (ratio to pdftotext | grep: %.2f, goal at most 1.0)\n",
              search_seconds, search_seconds / grep_seconds);
  std::printf("id 21 whole document:      %8.3f s  (ratio to pdftotext | grep: %.2f)\n", find_seconds,
              find_seconds / grep_seconds);
  std::printf("pdftotext | grep:          %8.3f s\n", grep_seconds);

  for (int objects : {2000, 8000}) {
    const u32 dense = open(pdf_of({dense_page(objects)}));
    const int rounds = 5;
    t = Clock::now();
    std::size_t items = 0;
    for (int i = 0; i < rounds; ++i) {
      items = call_ok(61, CoreHarness::args(dense, u32{0})).value<List<bridge::PdfTextItem>>().size();
    }
    const double items_ms = seconds_since(t) * 1000 / rounds;
    t = Clock::now();
    std::size_t blocks = 0;
    for (int i = 0; i < rounds; ++i) {
      blocks = call_ok(60, CoreHarness::args(dense, u32{0})).value<List<bridge::PdfTextBlock>>().size();
    }
    const double blocks_ms = seconds_since(t) * 1000 / rounds;
    std::printf("%5d text objects: id 61 %8.1f ms (%zu items), id 60 %8.1f ms (%zu blocks)\n", objects, items_ms, items,
                blocks_ms, blocks);
  }
  return 0;
}
