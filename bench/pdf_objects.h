// A small PDF written object by object, as the benchmarks generate their
// documents: objects are numbered from 1 in the order they are added, and
// finish() adds the classic cross-reference table and the trailer, with
// object 1 as the catalog.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace folvane::bench {

class PdfObjects {
 public:
  explicit PdfObjects(std::string header = "%PDF-1.7\n") : pdf_(std::move(header)) {}

  // Adds the next object; its number.
  int add(const std::string& body) {
    offsets_.push_back(pdf_.size());
    pdf_ += std::to_string(offsets_.size()) + " 0 obj\n" + body + "\nendobj\n";
    return static_cast<int>(offsets_.size());
  }

  // The whole file.
  std::string finish() {
    const std::size_t xref = pdf_.size();
    pdf_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f\r\n";
    char entry[24];
    for (std::size_t offset : offsets_) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
      pdf_ += entry;
    }
    pdf_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return std::move(pdf_);
  }

 private:
  std::string pdf_;
  std::vector<std::size_t> offsets_;
};

}  // namespace folvane::bench
