#include "compress/read_back.h"

#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <new>

#include "compress/memory_shortage.h"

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
    if (!pdf.anyWarnings()) return found == pages;
    if (warned_of_memory(pdf.getWarnings())) throw std::bad_alloc();
    return false;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace folvane::compress
