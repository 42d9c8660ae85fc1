// Reading what a compression run answered: through the bridge, with qpdf,
// and with the independent command-line tools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compress/pdf_fixture.h"
#include "folvane/bridge/records.h"

namespace folvane::test {

using bridge::PdfCompressed;
using bridge::PdfCompressLevel;

struct CompressAnswer {
  bool ok = false;
  PdfCompressed value;
  std::string error;  // the text of an error reply
  Bytes payload;      // the success payload as it came over the wire
};

// Bridge function 16 through the core library, as the application calls it.
CompressAnswer compress_via_bridge(const Bytes& pdf, PdfCompressLevel level);

// A parsed copy of a written file, with the bytes it reads from.
struct ParsedPdf {
  std::string bytes;
  QPDF pdf;
};
std::unique_ptr<ParsedPdf> parse(const Bytes& pdf);

// One image as the document shows it (page order, resource order).
struct ShownImage {
  QPDFObjGen id;
  std::uint32_t width = 0, height = 0;
  std::string filter;  // unparsed /Filter, "null" when absent
  std::string raw;     // stored bytes
  bool has_smask = false;
  std::string smask_raw;  // stored bytes of its soft mask
};
std::vector<ShownImage> shown_images(QPDF& pdf);

// Runs a command on a file holding `pdf` ({} in `command` is its path);
// answers its exit status and standard output.
struct ToolRun {
  int status = -1;
  std::string out;
};
ToolRun run_tool(const std::string& command, const Bytes& pdf);

// Page count as pdfinfo reports it, or -1.
int pdfinfo_pages(const Bytes& pdf);

// `pdfimages -list` rows: encoding, width, height (in page order).
struct ListedImage {
  std::string enc;
  std::uint32_t width = 0, height = 0;
};
std::vector<ListedImage> pdfimages_list(const Bytes& pdf);

}  // namespace folvane::test
