// A document from an independent producer: a PostScript program turned into
// a PDF by Ghostscript, and the word boxes pdftotext measures on it.
#pragma once

#include <string>
#include <vector>

#include "folvane/bridge/records.h"

namespace folvane::test {

// One line the program shows, at a position on the page as displayed
// (points from the left edge and the baseline's distance from the top).
struct PsLine {
  int page;
  std::string font;  // a standard font name
  float size;
  float x, top;
  std::string text;  // ASCII without parentheses or backslashes
};

struct PsPage {
  int rotate;  // 0 or 90; a 90 page shows its lines upright
};

// A4 portrait pages; a /Rotate 90 page is displayed 842 wide and 595 high.
std::string postscript_program(const std::vector<PsPage>& pages, const std::vector<PsLine>& lines);

// Runs Ghostscript on the program; the PDF's bytes.
bridge::Bytes ghostscript_pdf(const std::string& program, const std::string& folder);

// A word as pdftotext -bbox gives it, in points of the page as displayed
// (y downwards from the top), with its page.
struct MeasuredWord {
  int page;
  std::string text;
  float x_min, y_min, x_max, y_max;
};
std::vector<MeasuredWord> pdftotext_words(const std::string& pdf_path);

// pdftotext's plain text, one string per line, all pages.
std::vector<std::string> pdftotext_lines(const std::string& pdf_path);

}  // namespace folvane::test
