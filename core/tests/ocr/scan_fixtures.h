// Scanned pages made by the tests: a page of Dutch text set with reportlab,
// rasterised by pdftoppm at 300 dpi and wrapped by reportlab as a PDF that
// holds only the picture; a variant stored sideways with /Rotate 90 that
// reads upright; a few invoice lines set tightly; a blank scan; two pages of
// the letter, each stamped with a line of text in Times.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/tool_run.h"

namespace folvane::test {

inline constexpr const char* kScanMaker = R"PY(
import subprocess, sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

kind, folder = sys.argv[1], sys.argv[2]
text_pdf = folder + "/typeset.pdf"
c = canvas.Canvas(text_pdf, pagesize=A4)
if kind == "invoice":
    # Invoice lines set tightly in Times: narrow spaces between the words.
    lines = [
        "Betaal het bedrag binnen veertien dagen.",
        "IBAN voor de betaling: NL91 ABNA 0417 1643 00",
        "Ten name van Pieter de Vries te Utrecht.",
    ]
    y = 760
    for line in lines:
        t = c.beginText(72, y)
        t.setFont("Times-Roman", 11)
        t.setWordSpace(-1.2)
        t.textLine(line)
        c.drawText(t)
        y -= 15.4
elif kind != "blank":
    lines = [
        "Geachte heer Jansen,",
        "",
        "Hierbij ontvangt u de offerte voor het onderhoud van",
        "de tuin aan de Kerkstraat in Utrecht. De werkzaamheden",
        "beginnen in de eerste week van maart en duren ongeveer",
        "twee weken. De totale kosten bedragen 1250 euro.",
        "",
        "Met vriendelijke groet,",
        "Pieter de Vries",
    ]
    y = 760
    for line in lines:
        c.setFont("Helvetica", 14)
        c.drawString(72, y, line)
        y -= 24
c.showPage()
c.save()
subprocess.run(["pdftoppm", "-r", "300", "-gray", "-png", "-singlefile", text_pdf, folder + "/page"], check=True)

w, h = A4
scan = canvas.Canvas(folder + "/scan.pdf", pagesize=A4)
pages = 2 if kind == "stamped" else 1
for number in range(1, pages + 1):
    if kind == "rotated":
        # Stored sideways (reportlab swaps the media box for the rotation): shown
        # turned a quarter clockwise, the page reads upright.
        scan.setPageRotation(90)
        scan.transform(0, 1, -1, 0, h, 0)
    scan.drawImage(folder + "/page.png", 0, 0, w, h)
    if kind == "stamped":
        # A line of real text on each scanned page, as scanning software
        # stamps it, in Times (/F2): Helvetica (/F1) is named only by the
        # "BT /F1 12 Tf 14.4 TL ET" reportlab starts every page with.
        scan.setFont("Times-Roman", 9)
        scan.drawString(72, 24, "Scan %d van %d" % (number, pages))
    scan.showPage()
scan.save()
)PY";

// Makes the scan of `kind` ("upright", "rotated", "invoice", "blank" or "stamped") in the folder
// and answers its path; empty when the maker failed.
inline std::string make_scan(const std::string& folder, const std::string& kind) {
  const std::string script = folder + "/make_scan.py";
  {
    std::ofstream(script) << kScanMaker;
  }
  const ToolResult r = run_tool("/usr/bin/python3 '" + script + "' " + kind + " '" + folder + "'");
  if (r.status != 0) {
    ADD_FAILURE() << r.output;
    return {};
  }
  return folder + "/scan.pdf";
}

}  // namespace folvane::test
