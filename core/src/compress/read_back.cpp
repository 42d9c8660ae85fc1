#include "compress/read_back.h"

#include <qpdf/QPDFLogger.hh>

#include <exception>

namespace folvane::compress {

bool reads_back_cleanly(const bridge::Bytes& output, std::size_t pages) {
  if (output.empty()) return false;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    auto logger = QPDFLogger::create();
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf.setLogger(logger);
    pdf.processMemoryFile("verkleind", reinterpret_cast<const char*>(output.data()), output.size());
    // Every object of the cross-reference data is read, so that one it
    // points to wrongly shows as a warning.
    for (QPDFObjectHandle object : pdf.getAllObjects()) (void)object.getTypeCode();
    const std::size_t found = pdf.getAllPages().size();
    return found == pages && !pdf.anyWarnings();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace folvane::compress
