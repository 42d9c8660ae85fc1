// The search and redaction benchmarks' document: text pages in Helvetica,
// every page holding "Kenmerk" once, page `target` (from 0) also "Zwaluw".
#pragma once

#include <string>

#include "pdf_objects.h"

namespace folvane::bench {

inline std::string reportPages(int pages, int target) {
  PdfObjects pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    std::string content = "BT /F1 12 Tf 72 770 Td (Pagina " + std::to_string(i + 1) + " Kenmerk van het verslag) Tj ET";
    if (i == target) content += " BT /F1 12 Tf 72 700 Td (Hier staat Zwaluw) Tj ET";
    pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return pdf.finish();
}

}  // namespace folvane::bench
