#include "engine/page_tree_check.h"

#include <qpdf/QPDF.hh>

#include <set>
#include <vector>

namespace folvane::engine {
namespace {

// Whether following /Parent from `node` meets a node twice.
bool parent_chain_loops(QPDFObjectHandle node) {
  std::set<QPDFObjGen> chain;
  if (node.isIndirect()) chain.insert(node.getObjGen());
  for (QPDFObjectHandle p = node.getKey("/Parent"); p.isDictionary(); p = p.getKey("/Parent")) {
    if (!p.isIndirect()) return false;
    if (!chain.insert(p.getObjGen()).second) return true;
  }
  return false;
}

bool tree_loops(QPDF& pdf) {
  QPDFObjectHandle top = pdf.getRoot().getKey("/Pages");
  if (!top.isDictionary()) return false;
  std::set<QPDFObjGen> met;
  std::vector<QPDFObjectHandle> todo{top};
  while (!todo.empty()) {
    QPDFObjectHandle node = todo.back();
    todo.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) return true;
    if (parent_chain_loops(node)) return true;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    for (QPDFObjectHandle kid : kids.aitems()) todo.push_back(kid);
  }
  return false;
}

}  // namespace

std::optional<EngineError> page_tree_loop(std::span<const std::uint8_t> file,
                                          const std::optional<std::string>& password) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("paginaboom", reinterpret_cast<const char*>(file.data()), file.size(),
                          password ? password->c_str() : nullptr);
    if (!tree_loops(pdf)) return std::nullopt;
  } catch (const std::exception&) {
  }
  return EngineError::pdf(kUnreadableDocument);
}

}  // namespace folvane::engine
