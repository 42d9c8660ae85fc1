// What PDFium reports of a PDF's lock and signatures, read the way the
// engine reads it: the security handler revision, the permission word and,
// per signature object, its /Contents, /M, /Reason, /ByteRange and /SubFilter.
#pragma once

#include <vector>

#include "lock/signature_list.h"

namespace folvane::test {

struct PdfiumReport {
  bool opened = false;
  int revision = -1;
  unsigned long permissions = 0;
  int signature_count = 0;
  std::vector<lock::RawSignature> signatures;
};

PdfiumReport pdfium_report(const std::vector<std::uint8_t>& pdf);

}  // namespace folvane::test
