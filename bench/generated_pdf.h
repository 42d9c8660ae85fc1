// The large documents the benchmarks generate: one page per MB, each
// showing a 1 MB image stored as JPEG data, with a classic cross-reference
// table.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"
#include "pdf_objects.h"

namespace folvane::bench {

// A document of about `megabytes` MB: one page per MB, each showing a 1 MB
// image stored as JPEG data (random bytes: the benchmark never renders it),
// so every writer copies the stream as it is, as for a scanned document.
inline bridge::Bytes generated_pdf(int megabytes) {
  std::mt19937 random(7);
  PdfObjects pdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  const int pages = megabytes;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  const int width = 512, height = 682;  // 3 bytes a pixel: about 1 MB
  std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + 3 * i;
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
            std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    const std::string content = "q 512 0 0 682 50 50 cm /Im0 Do Q";
    pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (char& c : pixels) c = static_cast<char>(random());
    pdf.add("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(pixels.size()) + " >>\nstream\n" +
            pixels + "\nendstream");
  }
  const std::string file = pdf.finish();
  return bridge::Bytes(file.begin(), file.end());
}

}  // namespace folvane::bench
