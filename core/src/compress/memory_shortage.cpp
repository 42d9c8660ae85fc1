#include "compress/memory_shortage.h"

#include <qpdf/QPDFExc.hh>

#include <string>

namespace folvane::compress {

bool warned_of_memory(const std::vector<QPDFExc>& warnings) {
  for (const QPDFExc& warning : warnings) {
    // qpdf words it with the exception's own text.
    if (std::string(warning.what()).find("bad_alloc") != std::string::npos) return true;
  }
  return false;
}

}  // namespace folvane::compress
