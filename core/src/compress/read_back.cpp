#include "compress/read_back.h"

#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "compress/memory_shortage.h"

namespace folvane::compress {
namespace {

// The reading is thrown away once checked: an object already looked at is
// dropped from it, so that the check holds one object at a time and not a
// second copy of the whole document.
void drop(QPDF& pdf, const QPDFObjectHandle& object) {
  if (object.isIndirect()) pdf.replaceObject(object.getObjGen(), QPDFObjectHandle::newNull());
}

// The pages of the written page tree, counted along /Kids by a list of work
// (the tree is as deep as the checked one it was written from); nothing when
// a node is listed twice or a kid is not a dictionary, which qpdf would
// repair.
std::optional<std::size_t> count_pages(QPDF& pdf) {
  std::set<QPDFObjGen> met;
  std::size_t count = 0;
  std::vector<QPDFObjectHandle> todo{pdf.getRoot().getKey("/Pages")};
  while (!todo.empty()) {
    QPDFObjectHandle node = todo.back();
    todo.pop_back();
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) return std::nullopt;
    if (!node.isDictionary()) return std::nullopt;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
      ++count;
      drop(pdf, node);
      continue;
    }
    for (QPDFObjectHandle kid : kids.aitems()) todo.push_back(kid);
  }
  return count;
}

}  // namespace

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
    const std::optional<std::size_t> found = count_pages(pdf);
    // Every object of the cross-reference data is read, so that one it
    // points to wrongly shows as a warning.
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      (void)object.getTypeCode();
      drop(pdf, object);
    }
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
