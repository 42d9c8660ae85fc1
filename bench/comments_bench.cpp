// Comments through the bridge: listing a page with 500 annotations (id 27)
// against qpdf --json of that file, and one reply (id 44) on a generated
// 100-page document against a qpdf rewrite of it.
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

// The process id in the name keeps runs at the same time apart. The stream is a temporary that
// closes at the end of its statement, so the bytes are on file before a caller hands the path to
// qpdf. Removing the file is left to main.
std::string write_temp(const char* name, const Bytes& bytes) {
  const std::string path = "/tmp/folvane-comments-bench-" + std::to_string(::getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The time covers starting the shell and the program as well as its work.
double time_command(const std::string& command) {
  const auto t = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return seconds_since(t);
}

// Places notes 25 to a row, 22 points apart, in rows 38 points apart. Note 27 gets x = 20 + 2 * 22
// = 64 and y = 40 + 38 = 78; note 499 ends at 568 by 782, still inside the A4 page. Every third
// note, starting with 0, is a highlight.
std::string note(int i) {
  const int x = 20 + (i % 25) * 22, y = 40 + (i / 25) * 38;
  return "<< /Type /Annot /Subtype /" + std::string(i % 3 ? "Text" : "Highlight") + " /Rect [" + std::to_string(x) +
         " " + std::to_string(y) + " " + std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /Contents (Opmerking " +
         std::to_string(i) + ") /T (Lezer) /M (D:20261213184500Z00'00') /NM (n" + std::to_string(i) + ") >>";
}

// One A4 page holding `count` comments, each an object of its own.
Bytes annotated_page(int count) {
  PdfBuilder b;
  std::string annots = "/Annots [";
  // The notes are added before the page because its /Annots array needs their references.
  for (int i = 0; i < count; ++i) annots += ref(b.add(note(i))) + " ";
  b.page({"BT /F1 12 Tf 72 800 Td (Opmerkingen) Tj ET", "[0 0 595 842]", std::nullopt, 0, annots + "]"});
  return b.build();
}

// `pages` A4 pages of text, a comment on the first.
Bytes book(int pages) {
  PdfBuilder b;
  const int first_note = b.add(note(0));
  for (int p = 0; p < pages; ++p) {
    std::string content;
    for (int line = 0; line < 40; ++line) {
      // Baselines run from 800 down to 800 - 18 * 39 = 98, so all 40 lines stay on the page.
      content += "BT /F1 10 Tf 50 " + std::to_string(800 - 18 * line) + " Td (Pagina " + std::to_string(p + 1) +
                 " regel " + std::to_string(line + 1) + " met wat tekst om te lezen) Tj ET\n";
    }
    b.page({content, "[0 0 595 842]", std::nullopt, 0, p == 0 ? "/Annots [" + ref(first_note) + "]" : ""});
  }
  return b.build();
}

}  // namespace

int main() {
  call_ok(25, CoreHarness::args(bridge::Opt<bridge::Str>{}));

  const Bytes page = annotated_page(500);
  const std::string page_path = write_temp("500.pdf", page);
  // Opening stays outside the timing, whereas each qpdf run below reads the file anew.
  const u32 doc = open(page);
  const int rounds = 20;
  std::size_t listed = 0;
  auto t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    // Decoding the reply into a list is part of the measured time. The count is printed with the
    // result, so a short listing shows.
    listed = call_ok(27, CoreHarness::args(doc, u32{0})).value<List<bridge::PdfComment>>().size();
  }
  const double list_seconds = seconds_since(t) / rounds;
  double json_seconds = 0;
  for (int i = 0; i < rounds; ++i) json_seconds += time_command("qpdf --json " + page_path + " > /dev/null");
  json_seconds /= rounds;
  std::printf("id 27 on 500 annotations:  %8.2f ms (%zu comments)  qpdf --json %8.2f ms  ratio %.2f (goal at most 1.0)\n",
              list_seconds * 1000, listed, json_seconds * 1000, list_seconds / json_seconds);

  const Bytes hundred = book(100);
  const std::string book_path = write_temp("100.pdf", hundred);
  const u32 big = open(hundred);
  const int replies = 5;
  t = Clock::now();
  for (int i = 0; i < replies; ++i) {
    // Every round sends the same arguments to the same handle; a failed reply ends the run in
    // call_ok.
    call_ok(44, CoreHarness::args(big, u32{0}, u32{0}, std::string("Antwoord"), bridge::Opt<bridge::Str>("Lezer"),
                                  bridge::Opt<bridge::Str>{}));
  }
  const double reply_seconds = seconds_since(t) / replies;
  double rewrite_seconds = 0;
  for (int i = 0; i < replies; ++i) {
    // Writing to a separate file leaves the input unchanged for the next round.
    rewrite_seconds += time_command("qpdf " + book_path + " " + book_path + ".out");
  }
  rewrite_seconds /= replies;
  std::printf("id 44 on 100 pages (%zu KB): %8.2f ms  qpdf rewrite %8.2f ms  ratio %.2f (goal at most 1.0)\n",
              hundred.size() / 1024, reply_seconds * 1000, rewrite_seconds * 1000, reply_seconds / rewrite_seconds);
  std::remove(page_path.c_str());
  std::remove(book_path.c_str());
  std::remove((book_path + ".out").c_str());
  return 0;
}
