// What a page-by-page copy into the merged file can get wrong, by the
// shape of the sources: pages that take /Resources, /MediaBox and /Rotate
// from their page tree (a font named "/F#20A"), pages sharing one font,
// a source whose objects lie in object streams, an encrypted source, a
// document listed twice and numbers held as objects of their own. Every merged file
// passes qpdf --check; each page has its text (pdftotext) and its size and
// turn (pdfinfo), in list order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "print/hand_pdf.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29, kSaveBytes = 47;

// A page drawing `text` in the font its resources call "/F#20A" (a space in
// the name).
std::string text_stream(const std::string& text) {
  const std::string content = "BT /F#20A 20 Tf 20 200 Td (" + text + ") Tj ET";
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Two pages that hold neither /Resources nor /MediaBox: the root gives
// both, the node between the root and the pages a quarter turn.
Bytes inheriting_pages() {
  return hand_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 300 400]"
      " /Resources << /Font << /F#20A 4 0 R >> >> >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 90 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
      "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>",
      text_stream("Erfde pagina een"),
      text_stream("Erfde pagina twee"),
  });
}

// A page whose turn and one side of its size are objects of their own
// ("/Rotate 5 0 R"): each such number is copied as its value.
Bytes loose_values() {
  return hand_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 6 0 R] /Rotate 5 0 R /Contents 4 0 R"
      " /Resources << /Font << /F#20A 7 0 R >> >> >>",
      text_stream("Losse waarden"),
      "180",
      "500",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  });
}

// Three pages by ReportLab sharing one font; also with its objects in
// object streams, and encrypted (no password to open it).
const std::map<std::string, Bytes>& sources() {
  static const std::map<std::string, Bytes> made = [] {
    std::map<std::string, Bytes> out;
    const std::string shared = scratch_path("gedeeld.pdf");
    const ToolResult drawn = run_tool(
        "/usr/bin/python3 -c \""
        "import sys\n"
        "from reportlab.pdfgen import canvas\n"
        "c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))\n"
        "for p in range(3):\n"
        "    c.drawString(72, 760, 'Gedeeld blad %d' % (p + 1))\n"
        "    c.showPage()\n"
        "c.save()\n"
        "\" '" + shared + "'");
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    const std::string packed = scratch_path("objectstromen.pdf"), locked = scratch_path("versleuteld.pdf");
    EXPECT_EQ(run_tool("qpdf --object-streams=generate '" + shared + "' '" + packed + "'").status, 0);
    EXPECT_EQ(run_tool("qpdf --encrypt '' eigenaar 256 -- '" + shared + "' '" + locked + "'").status, 0);
    out["gedeeld"] = read_file(shared);
    out["objectstromen"] = read_file(packed);
    out["versleuteld"] = read_file(locked);
    out["erfenis"] = inheriting_pages();
    out["los"] = loose_values();
    return out;
  }();
  return made;
}

// Each source's pages: its text, its size as pdfinfo gives it, its turn.
struct PageSeen {
  std::string text, size;
  int rotation;
};
const std::map<std::string, std::vector<PageSeen>>& expected_pages() {
  static const std::map<std::string, std::vector<PageSeen>> pages = {
      {"gedeeld", {{"Gedeeld blad 1", "595 x 842", 0}, {"Gedeeld blad 2", "595 x 842", 0}, {"Gedeeld blad 3", "595 x 842", 0}}},
      {"objectstromen",
       {{"Gedeeld blad 1", "595 x 842", 0}, {"Gedeeld blad 2", "595 x 842", 0}, {"Gedeeld blad 3", "595 x 842", 0}}},
      {"versleuteld",
       {{"Gedeeld blad 1", "595 x 842", 0}, {"Gedeeld blad 2", "595 x 842", 0}, {"Gedeeld blad 3", "595 x 842", 0}}},
      {"erfenis", {{"Erfde pagina een", "300 x 400", 90}, {"Erfde pagina twee", "300 x 400", 90}}},
      {"los", {{"Losse waarden", "300 x 500", 180}}},
  };
  return pages;
}

std::string page_text(const std::string& file, std::size_t page) {
  const std::string p = std::to_string(page);
  return run_tool("pdftotext -q -f " + p + " -l " + p + " '" + file + "' -").output;
}

// What pdfinfo says after `label` for the page ("size:", "rot:"), without
// the white space around it: "300 x 400 pts", "90".
std::string page_info(const std::string& file, std::size_t page, const std::string& label) {
  const std::string p = std::to_string(page);
  const std::string info = run_tool("pdfinfo -f " + p + " -l " + p + " '" + file + "'").output;
  const std::size_t at = info.find(label);
  if (at == std::string::npos) return "";
  std::size_t from = info.find_first_not_of(' ', at + label.size());
  const std::size_t to = info.find_first_of("(\n", from);
  std::string value = info.substr(from, to == std::string::npos ? std::string::npos : to - from);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

TEST(StreamedCopy, EveryPageKeepsWhatItHadAndInherited) {
  const struct {
    const char* what;
    std::vector<std::string> listed;
  } cases[] = {
      {"pages sharing a font, the file twice", {"gedeeld", "gedeeld"}},
      {"resources, size and turn from the page tree", {"erfenis", "gedeeld"}},
      {"objects in object streams", {"objectstromen", "erfenis"}},
      {"an encrypted file", {"versleuteld", "gedeeld"}},
      {"a file listed again after another", {"erfenis", "gedeeld", "erfenis"}},
      {"a turn and a side held as objects of their own", {"los", "gedeeld"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    List<u32> docs;
    std::map<std::string, u32> opened;
    std::vector<PageSeen> expected;
    for (const std::string& name : c.listed) {
      if (!opened.count(name)) opened[name] = open_pdf(sources().at(name));
      ASSERT_NE(opened[name], 0u) << name;
      docs.push_back(opened[name]);
      const auto& pages = expected_pages().at(name);
      expected.insert(expected.end(), pages.begin(), pages.end());
    }
    const auto info = answer<bridge::PdfDocumentInfo>(call(kMerge, docs));
    ASSERT_EQ(info.pageCount, expected.size());
    const std::string out = write_scratch("samen.pdf", answer<Bytes>(call(kSaveBytes, info.handle)));
    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
    EXPECT_EQ(std::stoi(run_tool("qpdf --show-npages '" + out + "'").output), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_NE(page_text(out, i + 1).find(expected[i].text), std::string::npos);
      EXPECT_EQ(page_info(out, i + 1, "size:"), expected[i].size + " pts");
      EXPECT_EQ(page_info(out, i + 1, "rot:"), std::to_string(expected[i].rotation));
    }
  }
}

}  // namespace
}  // namespace folvane::test
