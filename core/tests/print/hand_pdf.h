// A PDF written from its object bodies in order (object 1 the catalog), with
// a correct cross-reference table: for documents the builder does not make.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::test {

inline bridge::Bytes hand_pdf(const std::vector<std::string>& bodies) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f\r\n";
  for (std::size_t at : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", at);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return bridge::Bytes(out.begin(), out.end());
}

}  // namespace folvane::test
