// Redaction of every hit of a word in documents as their producers write
// them (pdfTeX, Apache FOP, groff through ps2pdf, reportlab with word
// spacing, also encrypted): pdftotext reads the word nowhere on the
// redacted pages, and reads all their other text as before, so nothing but
// the hits went.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "fixtures/debian_manuals.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// A page of reportlab text set with word spacing (Tw), the word "Jansen"
// in most of its lines.
Bytes word_spaced_page(const std::string& dir) {
  const std::string script = dir + "/spaced.py", pdf = dir + "/spaced.pdf";
  std::ofstream(script) << R"PY(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
t = c.beginText(60, 780)
t.setFont("Helvetica", 11)
t.setWordSpace(4)
for i in range(40):
    if i % 3:
        t.textLine("Regel %d: de heer Jansen schrijft, Jansen-achtig, een brief (Jansen)." % (i + 1))
    else:
        t.textLine("Regel %d zonder de naam, met gewone woorden erin." % (i + 1))
c.drawText(t)
c.showPage()
c.save()
)PY";
  const ToolResult made = run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'");
  EXPECT_EQ(made.status, 0) << made.output;
  return read_file(pdf);
}

// What pdftotext reads on the first `pages` pages, without the occurrences
// of `term` (in any case). A redaction's gaps may split words and move
// them in pdftotext's reading order, so the text is kept as its characters
// (white space left out) and as the words that do not hold the term, each
// with its page and place (words of punctuation alone, such as a dot
// leader's, regroup around a gap: they count as characters only).
struct Read {
  std::size_t occurrences = 0;  // of the term
  std::multiset<char> characters;
  std::multiset<std::string> placed;  // "page x y word", x and y in half points
};

Read read_without(const std::string& path, int pages, const std::string& term, const std::string& password) {
  const std::string pw = password.empty() ? "" : " -upw '" + password + "'";
  const std::string html =
      run_tool("pdftotext -bbox" + pw + " -f 1 -l " + std::to_string(pages) + " '" + path + "' - 2>/dev/null").output;
  static const std::regex word(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  Read out;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (!m[3].matched) {
      ++page;
      continue;
    }
    std::string text;
    for (unsigned char c : m[3].str()) text += static_cast<char>(std::tolower(c));
    bool held = false;
    for (std::size_t at; (at = text.find(term)) != std::string::npos; held = true, ++out.occurrences) {
      text.erase(at, term.size());
    }
    out.characters.insert(text.begin(), text.end());
    if (!held && std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); })) {
      out.placed.insert(std::to_string(page) + " " + std::to_string(std::lround(2 * std::stod(m[1]))) + " " +
                        std::to_string(std::lround(2 * std::stod(m[2]))) + " " + text);
    }
  }
  return out;
}

TEST(RealDocuments, EveryHitOfAWordGoesAndNothingElse) {
  const std::string dir = scratch_path("real-documents");
  run_tool("mkdir -p '" + dir + "'");
  std::map<std::string, Bytes> documents = manual_pdfs(dir);
  documents["reportlab-Tw"] = word_spaced_page(dir);
  // The same page encrypted: opened with its password, redacted, and saved
  // under the same password.
  const std::string plain = write_scratch("spaced-plain.pdf", documents["reportlab-Tw"]);
  const ToolResult encrypted =
      run_tool("qpdf --encrypt geheim eigenaar 256 -- '" + plain + "' '" + dir + "/spaced-encrypted.pdf'");
  ASSERT_EQ(encrypted.status, 0) << encrypted.output;
  documents["reportlab-Tw-encrypted"] = read_file(dir + "/spaced-encrypted.pdf");
  const struct {
    const char* document;
    const char* term;  // lower case
    int pages;         // the hits on these first pages are marked
    std::string password = {};
  } cases[] = {
      {"ps2pdf", "qpdf", 1},
      {"nettle", "sha256", 111},
      {"libtasn1", "asn1_create_element", 36},
      {"valgrind", "memcheck", 12},
      {"reportlab-Tw", "jansen", 1},
      {"reportlab-Tw-encrypted", "jansen", 1, "geheim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const std::string before = write_scratch(std::string(c.document) + "-before.pdf", documents.at(c.document));
    const Read read = read_without(before, c.pages, c.term, c.password);
    ASSERT_GT(read.occurrences, 0u) << "the document has no " << c.term;

    start_engine();
    const Opt<Str> password = c.password.empty() ? Opt<Str>{} : Opt<Str>{Str(c.password)};
    const u32 doc = answer<bridge::PdfDocumentInfo>(call(kOpenBytes, documents.at(c.document), password)).handle;
    List<PdfRedaction> marks;
    for (const PdfRedaction& m : marks_for(doc, c.term)) {
      if (m.page < static_cast<u32>(c.pages)) marks.push_back(m);
    }
    ASSERT_FALSE(marks.empty());
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string(c.document) + "-after.pdf", c.password);

    const Read kept = read_without(after, c.pages, c.term, c.password);
    EXPECT_EQ(kept.occurrences, 0u) << c.term << " is still read";
    EXPECT_TRUE(kept.characters == read.characters) << "other characters went or came";
    std::vector<std::string> lost;
    std::set_difference(read.placed.begin(), read.placed.end(), kept.placed.begin(), kept.placed.end(),
                        std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " words without " << c.term << " lost, first "
                              << (lost.empty() ? "" : lost.front());
  }
}

}  // namespace
}  // namespace folvane::test
