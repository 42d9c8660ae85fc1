// The least a redaction that writes its result with qpdf can take: qpdf
// reads FILE from memory and writes every object of it to OUT, streams as
// they are (no decoding, no compression), as the redaction's last write
// does, and lets its reading go. Nothing is redacted, checked or drawn.
// redact_bench runs it as a process of its own beside each case, so that
// a case's figure can be read against what qpdf alone takes on that file.
//
// qpdf_copy FILE OUT; exit 0 when OUT was written.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qpdf_copy FILE OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return 1;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(argv[1], bytes.data(), bytes.size());
    QPDFWriter writer(pdf, argv[2]);
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
