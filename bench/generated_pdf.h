// The large documents the benchmarks generate: one page per MB, each
// showing a 1 MB image stored as JPEG data, with a classic cross-reference
// table.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::bench {

// A document of about `megabytes` MB: one page per MB, each showing a 1 MB
// image stored as JPEG data (random bytes: the benchmark never renders it),
// so every writer copies the stream as it is, as for a scanned document.
inline bridge::Bytes generated_pdf(int megabytes) {
  std::mt19937 random(7);
  std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int pages = megabytes;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  const int width = 512, height = 682;  // 3 bytes a pixel: about 1 MB
  std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + 3 * i;
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
           std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    const std::string content = "q 512 0 0 682 50 50 cm /Im0 Do Q";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (char& c : pixels) c = static_cast<char>(random());
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(pixels.size()) + " >>\nstream\n" +
           pixels + "\nendstream");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
  char entry[24];
  for (std::size_t offset : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return bridge::Bytes(pdf.begin(), pdf.end());
}

}  // namespace folvane::bench
