#include "engine/page_tree_check.h"

#include <qpdf/QPDF.hh>

#include <set>
#include <vector>

#include "navigation/structure_bounds.h"
#include "save/pdfium_save.h"

namespace folvane::engine {
namespace {

// Whether following /Parent from `node` meets a node twice. A node in
// `sound` is known to end its chain without a loop: the walk stops there,
// and every node of a sound chain joins it.
bool parent_chain_loops(QPDFObjectHandle node, std::set<QPDFObjGen>& sound) {
  std::set<QPDFObjGen> chain;
  if (node.isIndirect()) chain.insert(node.getObjGen());
  for (QPDFObjectHandle p = node.getKey("/Parent"); p.isDictionary(); p = p.getKey("/Parent")) {
    if (!p.isIndirect() || sound.count(p.getObjGen()) != 0) break;
    if (!chain.insert(p.getObjGen()).second) return true;
  }
  sound.insert(chain.begin(), chain.end());
  return false;
}

enum class TreeCheck { sound, loops, unreadable };

// The page tree of `file`; with `doc`, its structure's bounds read from
// the same reading are kept there too.
TreeCheck check_file(std::span<const std::uint8_t> file, const std::optional<std::string>& password,
                     const EngineDoc* doc = nullptr) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("paginaboom", reinterpret_cast<const char*>(file.data()), file.size(),
                          password ? password->c_str() : nullptr);
    if (page_tree_loops(pdf)) return TreeCheck::loops;
    if (doc && !doc->structure_too_large()) doc->keep_structure_too_large(navigation::structure_too_large(pdf));
    return TreeCheck::sound;
  } catch (const std::exception&) {
    return TreeCheck::unreadable;
  }
}

}  // namespace

bool page_tree_loops(QPDF& pdf) {
  QPDFObjectHandle top = pdf.getRoot().getKey("/Pages");
  if (!top.isDictionary()) return false;
  std::set<QPDFObjGen> met, sound;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{top, 0}};  // node, depth
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) return true;
    if (depth > kMaxPageTreeDepth) return true;
    if (parent_chain_loops(node, sound)) return true;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    for (QPDFObjectHandle kid : kids.aitems()) todo.emplace_back(kid, depth + 1);
  }
  return false;
}

std::optional<EngineError> page_tree_loop(std::span<const std::uint8_t> file,
                                          const std::optional<std::string>& password) {
  if (check_file(file, password) == TreeCheck::sound) return std::nullopt;
  return EngineError::pdf(kUnreadableDocument);
}

std::optional<EngineError> page_tree_loop(const Pdfium& api, const EngineDoc& doc) {
  if (!doc.page_tree_loops()) {
    TreeCheck check = doc.source_bytes().empty() ? TreeCheck::unreadable
                                                 : check_file(doc.source_bytes(), doc.password(), &doc);
    if (check == TreeCheck::unreadable) {
      // PDFium read what qpdf could not: the tree PDFium holds is checked as
      // PDFium writes it.
      auto copy = save::pdfium_save(api, doc);
      check = copy ? check_file(copy.value(), doc.password()) : TreeCheck::unreadable;
    }
    doc.keep_page_tree_loops(check != TreeCheck::sound);
  }
  if (!*doc.page_tree_loops()) return std::nullopt;
  return EngineError::pdf(kUnreadableDocument);
}

std::optional<EngineError> structure_refusal(const Pdfium& api, const EngineDoc& doc, const std::string& refused_as) {
  if (auto loop = page_tree_loop(api, doc)) return loop;
  if (!doc.structure_too_large()) {
    doc.keep_structure_too_large(navigation::structure_too_large(doc.source_bytes(), doc.password()));
  }
  if (const std::optional<std::string>& why = *doc.structure_too_large()) return EngineError::pdf(refused_as + ": " + *why);
  return std::nullopt;
}

}  // namespace folvane::engine
