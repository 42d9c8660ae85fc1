// Page text through the bridge: searching generated 1000-page documents (one
// line a page, and 45 lines a page) page by page (id 50) and as a whole
// (id 21), each against PDFium's own per-page search of the same query over
// the same file in the same run (load the page and its text page,
// FPDFText_FindStart/FindNext, close both), medians over alternating rounds;
// pdftotext piped to grep for reference; and text items (id 61) and blocks
// (id 60) of dense pages. Goals: id 50 at most 2.0 × PDFium, id 21 at most
// 1.5 ×.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/pdf_builder.h"
#include "folvane/bridge/records.h"
#include "bench_calls.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using bridge::List;
using bridge::u32;
using bench::Clock;
using bench::seconds_since;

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

// One text line a page.
std::string line_page(int page) {
  std::string c = "BT /F1 12 Tf 50 780 Td (";
  for (int w = 0; w < 8; ++w) c += std::string(kWords[(page * 5 + w * 3) % 16]) + " ";
  return c + ") Tj ET\n";
}

// The PDFium functions the direct baseline calls, declared as PDFium does,
// from the library the core loaded.
struct Direct {
  void* (*LoadMemDocument64)(const void*, size_t, const char*);
  void (*CloseDocument)(void*);
  void* (*LoadPage)(void*, int);
  void (*ClosePage)(void*);
  void* (*TextLoadPage)(void*);
  void (*TextClosePage)(void*);
  void* (*FindStart)(void*, const unsigned short*, unsigned long, int);
  int (*FindNext)(void*);
  void (*FindClose)(void*);

  Direct() {
    void* lib = dlopen(FOLVANE_DIST_DIR "/libpdfium.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error(dlerror());
    bind(lib, LoadMemDocument64, "FPDF_LoadMemDocument64");
    bind(lib, CloseDocument, "FPDF_CloseDocument");
    bind(lib, LoadPage, "FPDF_LoadPage");
    bind(lib, ClosePage, "FPDF_ClosePage");
    bind(lib, TextLoadPage, "FPDFText_LoadPage");
    bind(lib, TextClosePage, "FPDFText_ClosePage");
    bind(lib, FindStart, "FPDFText_FindStart");
    bind(lib, FindNext, "FPDFText_FindNext");
    bind(lib, FindClose, "FPDFText_FindClose");
  }
  template <class F>
  static void bind(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) throw std::runtime_error(std::string("missing ") + name);
  }

  // PDFium's own search of every page; the number of hits.
  std::size_t search(void* doc, int pages, const char* ascii_query) const {
    std::vector<unsigned short> query(ascii_query, ascii_query + std::char_traits<char>::length(ascii_query));
    query.push_back(0);
    std::size_t hits = 0;
    for (int p = 0; p < pages; ++p) {
      void* page = LoadPage(doc, p);
      void* text = TextLoadPage(page);
      void* find = FindStart(text, query.data(), 0, 0);
      while (FindNext(find)) ++hits;
      FindClose(find);
      TextClosePage(text);
      ClosePage(page);
    }
    return hits;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Reply call_ok(int id, const Bytes& args) {
  Reply r = core().call_async(id, args);
  if (r.action != 0) {
    std::fprintf(stderr, "id %d failed: %s\n", id, r.text().c_str());
    std::exit(1);
  }
  return r;
}

u32 open(const Bytes& pdf) {
  return call_ok(33, CoreHarness::args(pdf, bridge::Opt<bridge::Str>{})).value<bridge::PdfDocumentInfo>().handle;
}

double time_pdftotext_grep(const std::string& path, const char* word) {
  const auto t = Clock::now();
  const std::string command = "pdftotext " + path + " - | grep -c -i " + word + " > /dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "pdftotext | grep failed\n");
  return seconds_since(t);
}

void search_figures(const Direct& pdfium, const char* what, const std::vector<std::string>& contents,
                    const char* word) {
  const int pages = static_cast<int>(contents.size());
  const Bytes book = pdf_of(contents);
  const u32 doc = open(book);
  void* direct_doc = pdfium.LoadMemDocument64(book.data(), book.size(), nullptr);
  if (!direct_doc) throw std::runtime_error("PDFium cannot load the generated document");
  const int rounds = 5;
  std::vector<double> by_page, whole, direct, round_trip;
  std::size_t hits = 0, found = 0, direct_hits = 0;
  for (int round = 0; round < rounds + 1; ++round) {
    auto t = Clock::now();
    direct_hits = pdfium.search(direct_doc, pages, word);
    const double direct_s = seconds_since(t);
    t = Clock::now();
    hits = 0;
    for (u32 p = 0; p < static_cast<u32>(pages); ++p) {
      hits += call_ok(50, CoreHarness::args(doc, p, std::string(word), false)).value<List<bridge::PdfSearchHit>>().size();
    }
    const double by_page_s = seconds_since(t);
    t = Clock::now();
    found = call_ok(21, CoreHarness::args(doc, std::string(word), false)).value<List<bridge::PdfTextHit>>().size();
    const double whole_s = seconds_since(t);
    // The same calls with a query that folds to nothing: the bridge and
    // engine round trip alone.
    t = Clock::now();
    for (u32 p = 0; p < static_cast<u32>(pages); ++p) call_ok(50, CoreHarness::args(doc, p, std::string(" "), false));
    const double round_trip_s = seconds_since(t);
    if (round == 0) continue;  // warm-up
    round_trip.push_back(round_trip_s);
    by_page.push_back(by_page_s);
    whole.push_back(whole_s);
    direct.push_back(direct_s);
  }
  pdfium.CloseDocument(direct_doc);
  core().call_sync(15, CoreHarness::args(doc));

  const std::string path = "/tmp/folvane-text-bench-" + std::to_string(::getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(book.data()),
                                              static_cast<std::streamsize>(book.size()));
  const double grep_s = time_pdftotext_grep(path, word);
  std::remove(path.c_str());

  const double d = median(direct), b = median(by_page), w = median(whole);
  std::printf("%d pages, %s, \"%s\": %zu hits by id 50, %zu rectangles by id 21, %zu hits by PDFium (medians of %d)\n",
              pages, what, word, hits, found, direct_hits, rounds);
  std::printf("  PDFium's own per-page search: %8.2f ms\n", d * 1e3);
  std::printf("  id 50 page by page:           %8.2f ms  ratio %.2f (goal at most 2.0)\n", b * 1e3, b / d);
  std::printf("  (id 50's round trips alone, empty query: %.2f ms)\n", median(round_trip) * 1e3);
  std::printf("  id 21 whole document:         %8.2f ms  ratio %.2f (goal at most 1.5)\n", w * 1e3, w / d);
  std::printf("  pdftotext | grep:             %8.2f ms  (for reference)\n", grep_s * 1e3);
}

}  // namespace

// With the argument "one-line", only the first search figure (for profiling).
int main(int argc, char** argv) try {
  call_ok(25, CoreHarness::args(bridge::Opt<bridge::Str>{}));
  const Direct pdfium;

  const int pages = 1000;
  std::vector<std::string> lines, texts;
  for (int p = 0; p < pages; ++p) {
    lines.push_back(line_page(p));
    texts.push_back(text_page(p));
  }
  search_figures(pdfium, "one line a page", lines, "november");
  if (argc > 1 && std::string(argv[1]) == "one-line") return 0;
  search_figures(pdfium, "45 lines a page", texts, "november");
  auto t = Clock::now();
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
} catch (const std::exception& e) {
  std::fprintf(stderr, "text_bench: %s\n", e.what());
  return 1;
}
