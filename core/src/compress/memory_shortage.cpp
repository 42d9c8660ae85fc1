/*
 * Recognises a lack of memory by exception type or, where only a message is left, by words in it.
 */
#include "compress/memory_shortage.h"

#include <qpdf/QPDFExc.hh>

#include <new>
#include <string>

namespace folvane::compress {

bool warned_of_memory(const std::vector<QPDFExc>& warnings) {
  for (const QPDFExc& warning : warnings) {
    // qpdf words it with the exception's own text.
    if (std::string(warning.what()).find("bad_alloc") != std::string::npos) return true;
  }
  return false;
}

bool is_memory_shortage(const std::exception& e) {
  // The type is tested first: the wording of what() is up to the implementation.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  const std::string text = e.what();
  return text.find("bad_alloc") != std::string::npos || text.find("insufficient memory") != std::string::npos;
}

}  // namespace folvane::compress
