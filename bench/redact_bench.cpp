// Redaction as a user runs it, against MuPDF's: the core's find (id 21)
// gives the hits, each hit becomes a mark as the window makes it (a hit's
// rectangle, marked as a hit), the marks are applied (id 39) and the
// document saved (id 46), in a fresh process per run; beside it `mutool
// run` with a script that adds a redaction annotation per mark rectangle,
// applies the redactions and saves, also a fresh process per run. The two
// alternate, and each figure is the median of the rounds. Folvane's figure
// is its process's whole time without the find (the user found the words
// before applying the marks): starting, loading the core, opening, the
// redaction and the save. Goal: ratio at most 1.0 on every case.
//
// Cases: 100 generated pages with one hit each; valgrind's manual with
// many hits of a word and with few (6 hits on 5 pages); nettle's manual
// with many; one hit on page 1 of 1,000 and of 5,000 generated pages.
// Afterwards the text of both results is compared (pdftotext): the same
// words gone, the others kept.
//
// A second baseline is printed beside: qpdf alone (qpdf_copy, built next to
// this bench) reading the same file and writing it whole, nothing redacted,
// a fresh process per run. The redaction writes its result with qpdf, so
// that figure is the least it can take on the file; where it is above
// mutool's, a ratio of 1.0 is out of reach while qpdf writes the result.
//
// Without mutool the bench says so and stops (exit 0). `--rounds N` sets
// the rounds (default 5). The bench runs itself with `--run` for each of
// Folvane's runs; `--run FILE "" OUT MARKS` applies the marks an earlier
// run wrote to MARKS, without a find (for a profiler); `--open FILE` only
// starts, loads the core and opens FILE (the process start, timed from
// outside).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_calls.h"
#include "fixtures/tool_run.h"

using namespace folvane;
using bench::Clock;
using bench::seconds_since;

namespace {

// argv[1] the file, argv[2] the pages, argv[3] which pages carry the word
// "Jansen" in their first line: "every" or "first".
constexpr const char* kPagesProducer = R"PY(
import sys
from reportlab.pdfgen import canvas
n, where = int(sys.argv[2]), sys.argv[3]
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
for page in range(n):
    t = c.beginText(50, 800)
    t.setFont("Helvetica", 10)
    t.setLeading(12.5)
    for line in range(60):
        marked = line == 0 and (where == "every" or page == 0)
        who = "klant Jansen" if marked else "een klant"
        t.textLine("Regel %d van pagina %d noemt %s en nog wat woorden erachter" % (line + 1, page + 1, who))
    c.drawText(t)
    c.showPage()
c.save()
)PY";

struct Case {
  std::string name;
  std::string pdf;
  std::string query;
};

// One of Folvane's runs as the child reports it.
struct ChildRun {
  bool ok = false;
  std::size_t hits = 0;
  double open = 0, find = 0, redact = 0, save = 0;
  std::string error;
};

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- the child: one redaction through the core, as the window runs it ----

int run_child(const std::string& in, const std::string& query, const std::string& out, const std::string& marks_path) {
  bench::call_ok(25, test::CoreHarness::args(bridge::Opt<bridge::Str>{}));
  auto t = Clock::now();
  const bridge::u32 doc =
      bench::call_ok(34, test::CoreHarness::args(bridge::Str(in), bridge::Opt<bridge::Str>{}))
          .value<bridge::PdfDocumentInfo>()
          .handle;
  const double open = seconds_since(t);
  t = Clock::now();
  bridge::List<bridge::PdfRedaction> marks;
  if (query.empty()) {
    // The marks of an earlier run (for a profiler: no find).
    std::ifstream in(marks_path);
    bridge::PdfRedaction m;
    while (in >> m.page >> m.rect.x >> m.rect.y >> m.rect.w >> m.rect.h) marks.push_back({m.page, m.rect, true});
  } else {
    const auto hits = bench::call_ok(21, test::CoreHarness::args(doc, bridge::Str(query), true))
                          .value<bridge::List<bridge::PdfTextHit>>();
    for (const bridge::PdfTextHit& hit : hits) marks.push_back({hit.page, hit.rect, true});
  }
  const double find = seconds_since(t);
  t = Clock::now();
  bench::call_ok(39, test::CoreHarness::args(doc, marks));
  const double redact = seconds_since(t);
  t = Clock::now();
  bench::call_ok(46, test::CoreHarness::args(doc, bridge::Str(out)));
  const double save = seconds_since(t);
  if (!query.empty() && marks_path != "-") {
    std::ofstream file(marks_path);
    for (const bridge::PdfRedaction& m : marks) {
      file << m.page << ' ' << m.rect.x << ' ' << m.rect.y << ' ' << m.rect.w << ' ' << m.rect.h << '\n';
    }
  }
  std::printf("hits %zu open %.5f find %.5f redact %.5f save %.5f\n", marks.size(), open, find, redact, save);
  return 0;
}

// A run that only opens `in`: what every redaction pays before its work.
int open_child(const std::string& in) {
  bench::call_ok(25, test::CoreHarness::args(bridge::Opt<bridge::Str>{}));
  bench::call_ok(34, test::CoreHarness::args(bridge::Str(in), bridge::Opt<bridge::Str>{}));
  return 0;
}

ChildRun run_folvane(const std::string& self, const Case& c, const std::string& out, const std::string& marks,
                     double& wall) {
  const auto t = Clock::now();
  const test::ToolResult r =
      test::run_tool(quoted(self) + " --run " + quoted(c.pdf) + " " + quoted(c.query) + " " + quoted(out) + " " +
                     quoted(marks));
  wall = seconds_since(t);
  ChildRun run;
  const std::size_t at = r.output.rfind("hits ");
  if (r.status != 0 || at == std::string::npos) {
    run.error = r.output;
    return run;
  }
  std::istringstream line(r.output.substr(at));
  std::string word;
  line >> word >> run.hits >> word >> run.open >> word >> run.find >> word >> run.redact >> word >> run.save;
  run.ok = static_cast<bool>(line);
  if (!run.ok) run.error = r.output;
  return run;
}

// ---- MuPDF's run of the same marks ----

// A mutool script with the marks written in: a redaction annotation per
// mark, the page's bounds turning the page fractions into its points, then
// the redactions applied and the document saved.
std::string mutool_script(const std::string& marks_path) {
  std::map<unsigned, std::vector<std::string>> by_page;
  std::ifstream in(marks_path);
  unsigned page;
  std::string x, y, w, h;
  while (in >> page >> x >> y >> w >> h) by_page[page].push_back("[" + x + "," + y + "," + w + "," + h + "]");
  std::string js = "var marks = {";
  for (const auto& [p, rects] : by_page) {
    js += std::to_string(p) + ":[";
    for (const std::string& r : rects) js += r + ",";
    js += "],";
  }
  js += R"JS(};
var doc = new PDFDocument(scriptArgs[0]);
for (var p in marks) {
  var page = doc.loadPage(Number(p));
  var b = page.bound();
  var w = b[2] - b[0], h = b[3] - b[1];
  var list = marks[p];
  for (var i = 0; i < list.length; ++i) {
    var m = list[i];
    var annot = page.createAnnotation("Redact");
    annot.setRect([b[0] + m[0] * w, b[1] + m[1] * h, b[0] + (m[0] + m[2]) * w, b[1] + (m[1] + m[3]) * h]);
  }
  page.applyRedactions(true);
}
doc.save(scriptArgs[1], "garbage");
)JS";
  return js;
}

// The command `words` run on the case's file, writing `out`, its wall time
// in `wall`.
bool run_timed(std::initializer_list<std::string> words, const Case& c, const std::string& out, double& wall) {
  std::string command;
  for (const std::string& word : words) command += quoted(word) + " ";
  const auto t = Clock::now();
  const test::ToolResult r = test::run_tool(command + quoted(c.pdf) + " " + quoted(out));
  wall = seconds_since(t);
  if (r.status != 0) {
    std::fprintf(stderr, "%s failed on %s: %s\n", words.begin()->c_str(), c.name.c_str(), r.output.c_str());
  }
  return r.status == 0;
}

// ---- the text of the results ----

// The words pdftotext reads, counted: runs of letters and digits (and any
// byte outside ASCII), lower-cased.
std::map<std::string, int> words_of(const std::string& pdf) {
  std::map<std::string, int> words;
  const test::ToolResult r = test::run_tool("pdftotext " + quoted(pdf) + " -");
  std::string word;
  for (char ch : r.output + " ") {
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || u >= 0x80) {
      word += static_cast<char>(std::tolower(u));
    } else if (!word.empty()) {
      ++words[word];
      word.clear();
    }
  }
  return words;
}

// `from` minus `less`, as counts.
std::map<std::string, int> gone(const std::map<std::string, int>& from, const std::map<std::string, int>& less) {
  std::map<std::string, int> out;
  for (const auto& [w, n] : from) {
    const auto found = less.find(w);
    const int left = found == less.end() ? 0 : found->second;
    if (n > left) out[w] = n - left;
  }
  return out;
}

std::string listed(const std::map<std::string, int>& words) {
  std::string out;
  int shown = 0;
  for (const auto& [w, n] : words) {
    if (++shown > 8) return out + " …";
    out += " " + w + "×" + std::to_string(n);
  }
  return out.empty() ? " (none)" : out;
}

void compare_text(const Case& c, const std::string& folvane, const std::string& mupdf) {
  const auto before = words_of(c.pdf), ours = words_of(folvane), theirs = words_of(mupdf);
  const auto ours_gone = gone(before, ours), theirs_gone = gone(before, theirs);
  std::string query = c.query;
  std::transform(query.begin(), query.end(), query.begin(), [](unsigned char ch) { return std::tolower(ch); });
  const auto left = [&](const std::map<std::string, int>& w) {
    const auto found = w.find(query);
    return found == w.end() ? 0 : found->second;
  };
  std::printf("  text: \"%s\" left %d (Folvane) / %d (mutool); %s\n", c.query.c_str(), left(ours), left(theirs),
              ours_gone == theirs_gone ? "the same words gone, the others kept" : "the words gone differ:");
  if (ours_gone != theirs_gone) {
    std::printf("    gone with Folvane only:%s\n", listed(gone(ours_gone, theirs_gone)).c_str());
    std::printf("    gone with mutool only:%s\n", listed(gone(theirs_gone, ours_gone)).c_str());
  }
}

// ---- the cases ----

bool make_pages(const std::string& dir, const std::string& pdf, int pages, const char* where) {
  const std::string script = dir + "/pages.py";
  std::ofstream(script) << kPagesProducer;
  return test::run_tool("/usr/bin/python3 " + quoted(script) + " " + quoted(pdf) + " " + std::to_string(pages) + " " +
                        where)
             .status == 0;
}

// A Debian manual, unpacked into `dir`; empty when it is not installed.
std::string manual(const std::string& dir, const std::string& gz, const std::string& name) {
  const std::string pdf = dir + "/" + name;
  if (access(gz.c_str(), R_OK) != 0) return {};
  if (test::run_tool("gunzip -c " + quoted(gz) + " > " + quoted(pdf)).status != 0) return {};
  return pdf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--run") return run_child(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 3 && std::string(argv[1]) == "--open") return open_child(argv[2]);
  int rounds = 5;
  if (argc == 3 && std::string(argv[1]) == "--rounds") rounds = std::max(1, std::atoi(argv[2]));
  if (test::run_tool("command -v mutool").status != 0) {
    std::printf("mutool is not installed (Debian's mupdf-tools): the comparison with MuPDF's redaction is skipped\n");
    return 0;
  }
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  std::string qpdf_copy(self);
  qpdf_copy = qpdf_copy.substr(0, qpdf_copy.rfind('/') + 1) + "qpdf_copy";
  const bool with_floor = access(qpdf_copy.c_str(), X_OK) == 0;
  if (!with_floor) std::printf("qpdf_copy is not built beside the bench: qpdf's own figure is left out\n");
  const std::string dir = test::scratch_path("redact-bench");
  test::run_tool("mkdir -p " + quoted(dir));

  std::vector<Case> cases;
  const std::string hundred = dir + "/honderd.pdf", thousand = dir + "/duizend.pdf", five = dir + "/vijfduizend.pdf";
  if (!make_pages(dir, hundred, 100, "every") || !make_pages(dir, thousand, 1000, "first") ||
      !make_pages(dir, five, 5000, "first")) {
    std::fprintf(stderr, "reportlab could not make the documents\n");
    return 1;
  }
  cases.push_back({"100 pages, a hit on each", hundred, "Jansen"});
  const std::string valgrind = manual(dir, "/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "valgrind.pdf");
  if (!valgrind.empty()) {
    cases.push_back({"valgrind's manual, many hits", valgrind, "following"});
    cases.push_back({"valgrind's manual, few hits", valgrind, "improvement"});
  } else {
    std::printf("valgrind's manual is not installed: its cases are left out\n");
  }
  const std::string nettle = manual(dir, "/usr/share/doc/nettle-dev/nettle.pdf.gz", "nettle.pdf");
  if (!nettle.empty()) {
    cases.push_back({"nettle's manual, many hits", nettle, "functions"});
  } else {
    std::printf("nettle's manual is not installed: its case is left out\n");
  }
  cases.push_back({"one hit on page 1 of 1,000 pages", thousand, "Jansen"});
  cases.push_back({"one hit on page 1 of 5,000 pages", five, "Jansen"});

  std::printf("redaction and save, Folvane (find hits as marks, ids 39 + 46, a process each) against mutool run; "
              "median of %d alternating rounds\n",
              rounds);
  bool all_within = true;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const std::string base = dir + "/case" + std::to_string(k);
    const std::string marks = base + ".marks", script = base + ".js";
    const std::string ours = base + "-folvane.pdf", theirs = base + "-mutool.pdf";
    double wall = 0;
    // A first run finds the marks the script is given.
    ChildRun first = run_folvane(self, c, ours, marks, wall);
    if (!first.ok) {
      std::printf("%s: Folvane failed: %s\n", c.name.c_str(), first.error.c_str());
      all_within = false;
      continue;
    }
    std::ofstream(script) << mutool_script(marks);
    std::vector<double> folvane_times, redact_times, save_times, mutool_times, qpdf_times;
    for (int r = 0; r < rounds; ++r) {
      ChildRun run = run_folvane(self, c, ours, "-", wall);
      if (!run.ok) {
        std::printf("%s: Folvane failed: %s\n", c.name.c_str(), run.error.c_str());
        break;
      }
      folvane_times.push_back(wall - run.find);
      redact_times.push_back(run.redact);
      save_times.push_back(run.save);
      double theirs_wall = 0;
      if (!run_timed({"mutool", "run", script}, c, theirs, theirs_wall)) break;
      mutool_times.push_back(theirs_wall);
      double copy_wall = 0;
      // qpdf alone on the case's file: qpdf_copy beside this bench, when built.
      if (with_floor && run_timed({qpdf_copy}, c, base + "-qpdf.pdf", copy_wall)) {
        qpdf_times.push_back(copy_wall);
      }
    }
    if (folvane_times.empty() || mutool_times.empty()) {
      all_within = false;
      continue;
    }
    const double ratio = median(folvane_times) / median(mutool_times);
    all_within = all_within && ratio <= 1.0;
    std::printf("%s (\"%s\", %zu hits): Folvane %.3f s (redaction %.3f s, save %.3f s), mutool %.3f s, ratio %.2f "
                "(goal at most 1.0)\n",
                c.name.c_str(), c.query.c_str(), first.hits, median(folvane_times), median(redact_times),
                median(save_times), median(mutool_times), ratio);
    if (!qpdf_times.empty()) {
      const double floor = median(qpdf_times);
      std::printf("  qpdf alone (reading and writing the file, nothing redacted) %.3f s: Folvane %.2f of it, "
                  "mutool %.2f of it\n",
                  floor, median(folvane_times) / floor, median(mutool_times) / floor);
    }
    compare_text(c, ours, theirs);
  }
  std::printf("%s\n", all_within ? "every ratio at most 1.0" : "not every ratio is at most 1.0");
  test::run_tool("rm -rf " + quoted(test::scratch_dir()));
  return 0;
}
