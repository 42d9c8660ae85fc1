// Memory and time of each write on a large document through the core's
// boundary, as the application calls it, one fresh process per run:
//   compress:  open the file (id 34), its bytes (id 48), compress them
//              (id 16, standard), write the result (id 62);
//   reorder:   open, reverse the pages (id 43), save (id 46);
//   add-text:  open, a line of text on page 1 (id 12), save;
//   text-edit: open, page 1's blocks (id 60), its first block edited (id 19),
//              save;
//   ink:       open, a stroke on page 1 (id 10), save.
// The document is the merge benchmark's (small A4 pages sharing one content
// stream; 50,000 and 200,000 pages unless page counts are given as
// arguments; `--only NAME` runs one write; `--make PAGES FILE` only writes
// the document, and `--child FILE PAGES NAME OUT` is one run, for a
// profiler to be put in front of). A fresh process that only opens
// the document gives the floor. Goal: every peak under 1 GB at 200,000
// pages. Each result is checked with qpdf (page count, --check) and
// pdftotext (the text of page 1).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "fresh_process.h"
#include "merge/many_pages.h"

using namespace folvane;
using namespace folvane::bench;
using bridge::Bytes;
using bridge::List;
using bridge::Opt;
using bridge::Str;
using bridge::u32;
using test::CoreHarness;
namespace fs = std::filesystem;

namespace {

constexpr int kInit = 25, kOpenFile = 34, kSaveBytesLocked = 48, kCompress = 16, kWriteFile = 62, kReorder = 43,
              kSave = 46, kAddText = 12, kTextBlocks = 60, kEditBlock = 19, kAddInk = 10;

struct Write {
  const char* name;
  // The write after the open, up to the file on disk.
  std::function<void(u32 doc, int pages, const std::string& out)> run;
  // What pdftotext must find on page 1 of the result.
  const char* first_page_text;
};

void save(u32 doc, const std::string& out) {
  const auto t = Clock::now();
  call_waiting(kSave, CoreHarness::args(doc, Str(out)));
  print_step("save", t);
}

const std::vector<Write>& writes() {
  static const std::vector<Write> all = {
      {"compress",
       [](u32 doc, int, const std::string& out) {
         auto t = Clock::now();
         Bytes bytes = call_waiting(kSaveBytesLocked, CoreHarness::args(doc, bridge::PdfLock::none)).value<Bytes>();
         print_step("bytes", t);
         t = Clock::now();
         auto compressed = call_waiting(kCompress, CoreHarness::args(std::move(bytes), bridge::PdfCompressLevel::standard))
                               .value<bridge::PdfCompressed>();
         print_step("compress", t);
         t = Clock::now();
         call_waiting(kWriteFile, CoreHarness::args(Str(out), std::move(compressed.bytes)));
         print_step("write", t);
       },
       "Eerste pagina"},
      {"reorder",
       [](u32 doc, int pages, const std::string& out) {
         List<u32> order;
         for (int i = pages - 1; i >= 0; --i) order.push_back(static_cast<u32>(i));
         const auto t = Clock::now();
         call_waiting(kReorder, CoreHarness::args(doc, order));
         print_step("reorder", t);
         save(doc, out);
       },
       "Laatste pagina"},
      {"add-text",
       [](u32 doc, int, const std::string& out) {
         const auto t = Clock::now();
         call_waiting(kAddText, CoreHarness::args(doc, u32{0}, 0.1f, 0.5f, List<Str>{"Toegevoegd"}, 24.0f, 24.0f, 28.0f,
                                                  u32{0xFF000000u}, false, false, false, Opt<Str>{}, Opt<Str>{},
                                                  Opt<Str>{}));
         print_step("add text", t);
         save(doc, out);
       },
       "Toegevoegd"},
      {"text-edit",
       [](u32 doc, int, const std::string& out) {
         const auto t = Clock::now();
         const auto blocks = call_waiting(kTextBlocks, CoreHarness::args(doc, u32{0})).value<List<bridge::PdfTextBlock>>();
         if (blocks.empty()) {
           std::fprintf(stderr, "page 1 holds no text block\n");
           std::exit(1);
         }
         call_waiting(kEditBlock, CoreHarness::args(doc, u32{0}, blocks.front().objects, Str("Eerste bladzijde"),
                                                    Opt<bridge::PdfFallbackFont>{}, false, Opt<bridge::PdfLineLayout>{}));
         print_step("text edit", t);
         save(doc, out);
       },
       "Eerste bladzijde"},
      {"ink",
       [](u32 doc, int, const std::string& out) {
         const auto t = Clock::now();
         call_waiting(kAddInk, CoreHarness::args(doc, u32{0}, bridge::PdfNormRect{0.1f, 0.1f, 0.3f, 0.2f},
                                                 List<bridge::PdfInkStroke>{{{0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f}}},
                                                 u32{0xFF0000FFu}, 2.0f));
         print_step("ink", t);
         save(doc, out);
       },
       "Eerste pagina"},
  };
  return all;
}

// In the fresh process: open, then with a write's name that write.
int child(const std::string& in, int pages, const std::string& name, const std::string& out) {
  call_waiting(kInit, CoreHarness::args(Opt<Str>{}));
  const auto t = Clock::now();
  const u32 doc =
      call_waiting(kOpenFile, CoreHarness::args(Str(in), Opt<Str>{})).value<bridge::PdfDocumentInfo>().handle;
  print_step("open", t);
  for (const Write& w : writes()) {
    if (name == w.name) w.run(doc, pages, out);
  }
  return 0;
}

std::string checked(const fs::path& out, int pages, const char* first_page_text) {
  const std::string file = "'" + out.string() + "'";
  const int found = std::atoi(test::run_tool("qpdf --show-npages " + file).output.c_str());
  const bool clean = test::run_tool("qpdf --check " + file + " >/dev/null 2>&1 && echo clean").output.find("clean") !=
                     std::string::npos;
  const bool text = test::run_tool("pdftotext -f 1 -l 1 " + file + " -").output.find(first_page_text) !=
                    std::string::npos;
  return std::to_string(found) + (found == pages ? " pages" : " pages (WRONG)") + (clean ? ", clean" : ", NOT clean") +
         (text ? ", page 1 as expected" : ", page 1 WRONG");
}

}  // namespace

void write_document(int pages, const fs::path& to) {
  const Bytes file = test::many_pages_file(pages);
  std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                            static_cast<std::streamsize>(file.size()));
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--make") {
    write_document(std::atoi(argv[2]), argv[3]);
    return 0;
  }
  if (argc >= 6 && std::string(argv[1]) == "--child") return child(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
  if (argc >= 4 && std::string(argv[1]) == "--child") return child(argv[2], std::atoi(argv[3]), "", "");
  std::vector<int> counts;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      counts.push_back(std::atoi(argv[i]));
    }
  }
  if (counts.empty()) counts = {50'000, 200'000};

  const fs::path dir = fs::temp_directory_path() / ("folvane-write-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (int pages : counts) {
    const fs::path in = dir / "groot.pdf", out = dir / "uit.pdf";
    write_document(pages, in);
    const std::string count = std::to_string(pages);
    std::printf("%d pages, %.1f MB\n open only:\n", pages, static_cast<double>(fs::file_size(in)) / 1e6);
    const Run open = run_child({argv[0], "--child", in.string(), count});
    std::printf(" open only: peak %.0f MiB, %.1f s\n\n", open.peak_mib, open.seconds);
    for (const Write& w : writes()) {
      if (!only.empty() && only != w.name) continue;
      std::printf(" %s:\n", w.name);
      fs::remove(out);
      const Run run = run_child({argv[0], "--child", in.string(), count, w.name, out.string()});
      if (!run.ok || !fs::exists(out)) {
        std::printf(" %s at %d pages: failed\n\n", w.name, pages);
        continue;
      }
      std::printf(" %s at %d pages: peak %.0f MiB (goal < 1024), %.1f s in all; %.1f MB; %s\n\n", w.name, pages,
                  run.peak_mib, run.seconds, static_cast<double>(fs::file_size(out)) / 1e6,
                  checked(out, pages, w.first_page_text).c_str());
    }
  }
  fs::remove_all(dir);
  return 0;
}
