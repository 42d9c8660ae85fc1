/*
 * Places known text on a PDF that Ghostscript writes, then measures it with pdftotext, so both
 * ends of the check come from outside tools. postscript_program turns pages and lines into a
 * PostScript source, ghostscript_pdf converts that source and returns the bytes, and the two
 * pdftotext functions read a PDF back by its path. The conversion leaves fixture.pdf in the given
 * folder, so that path can go straight to them.
 */
#include "ghostscript_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace folvane::test {

namespace {

// Returns what the command prints on standard output; errors show up only if the command redirects
// them there. A pipe that cannot be opened gives an empty string.
std::string run(const std::string& command) {
  std::string out;
  // pclose waits for the child when the pointer goes out of scope, so files the command writes are
  // finished once run returns.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  return out;
}

}  // namespace

std::string postscript_program(const std::vector<PsPage>& pages, const std::vector<PsLine>& lines) {
  std::ostringstream ps;
  ps << "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    // The mark belongs to the current page, so it has to come before that page's showpage. It only
    // sets the page's /Rotate; the content still uses 595 by 842 user space.
    if (pages[p].rotate == 90) ps << "[ {ThisPage} << /Rotate 90 >> /PUT pdfmark\n";
    for (const PsLine& l : lines) {
      if (l.page != static_cast<int>(p)) continue;
      ps << "/" << l.font << " findfont " << l.size << " scalefont setfont\n";
      // After "90 rotate" a point (a, b) lands at user (-b, a). A line with x 100 and top 50 moves
      // to (100, -50), which is user (50, 100): displayed 100 from the left and 50 down. gsave and
      // grestore keep the turn from adding up over the lines.
      if (pages[p].rotate == 90) {
        // User y runs to the right of the displayed page, user x downwards.
        ps << "gsave 90 rotate " << l.x << " " << -l.top << " moveto (" << l.text << ") show grestore\n";
      } else {
        // PostScript's y grows upwards from the bottom edge, so a top of 100 puts the baseline at
        // 742.
        ps << l.x << " " << 842 - l.top << " moveto (" << l.text << ") show\n";
      }
    }
    ps << "showpage\n";
  }
  return ps.str();
}

bridge::Bytes ghostscript_pdf(const std::string& program, const std::string& folder) {
  const std::string ps_path = folder + "/fixture.ps", pdf_path = folder + "/fixture.pdf";
  // The temporary stream closes at the end of this statement, so the program is on disk before
  // Ghostscript opens it.
  std::ofstream(ps_path) << program;
  // With /None pdfwrite does not turn pages to suit their text direction, which leaves /Rotate to
  // the pdfmark alone. -q drops the banner, so any output left, errors included, fails the check
  // below.
  const std::string log = run("gs -q -dNOPAUSE -dBATCH -dSAFER -dAutoRotatePages=/None -sDEVICE=pdfwrite -sOutputFile=" +
                              pdf_path + " " + ps_path + " 2>&1");
  EXPECT_TRUE(log.empty()) << log;
  std::ifstream in(pdf_path, std::ios::binary);
  return bridge::Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<MeasuredWord> pdftotext_words(const std::string& pdf_path) {
  const std::string xhtml = run("pdftotext -bbox " + pdf_path + " -");
  // One pattern matches both page and word tags, so matches arrive in document order and each word
  // follows its page's tag. Group 1 is unmatched exactly for a page tag.
  static const std::regex element(
      R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<MeasuredWord> words;
  int page = -1;
  for (auto it = std::sregex_iterator(xhtml.begin(), xhtml.end(), element); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Counting starts at -1, so the first page tag gives page 0, the numbering PsLine uses.
    if (!m[1].matched) {
      ++page;
      continue;
    }
    words.push_back({page, m[5].str(), std::stof(m[1].str()), std::stof(m[2].str()), std::stof(m[3].str()),
                     std::stof(m[4].str())});
  }
  return words;
}

std::vector<std::string> pdftotext_lines(const std::string& pdf_path) {
  std::istringstream text(run("pdftotext " + pdf_path + " -"));
  std::vector<std::string> lines;
  // pdftotext ends pages with a form feed, which is no line break here: it stays at the front of
  // the next string.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace folvane::test
