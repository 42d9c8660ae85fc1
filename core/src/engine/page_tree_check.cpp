#include "engine/page_tree_check.h"

#include <qpdf/QPDF.hh>

#include <set>
#include <vector>

#include "navigation/structure_bounds.h"
#include "save/pdfium_save.h"
#include "util/freed_memory.h"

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

// The page tree walked once by a list of work: whether it loops or lists a
// node twice, and with `bounds`, each node's links against their bounds
// too. Without `bounds` the walk ends at the first loop; with it, it goes on
// (each node once) until the bounds have an answer. With `drop_pages` (a
// reading that is thrown away afterwards) each page is dropped from the
// reading once looked at, so that the walk holds one page at a time, not
// every page of the file.
bool tree_loops(QPDF& pdf, bool drop_pages, navigation::BoundsWalk* bounds = nullptr) {
  QPDFObjectHandle root = pdf.getRoot();
  if (bounds) bounds->catalog(root);
  QPDFObjectHandle top = root.getKey("/Pages");
  if (!top.isDictionary()) return false;
  bool loops = false;
  const auto answered = [&] { return loops && (!bounds || bounds->done()); };
  std::set<QPDFObjGen> met, sound;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{top, 0}};  // node, depth
  while (!todo.empty() && !answered()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    // Met before (a dropped page reads as null the second time).
    if (node.isIndirect() && met.count(node.getObjGen()) != 0) {
      loops = true;
      continue;
    }
    if (!node.isDictionary()) continue;
    if (node.isIndirect()) met.insert(node.getObjGen());
    if (!loops && (depth > kMaxPageTreeDepth || parent_chain_loops(node, sound))) loops = true;
    if (bounds) bounds->node(node);
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
      for (QPDFObjectHandle kid : kids.aitems()) todo.emplace_back(kid, depth + 1);
    } else if (drop_pages && node.isIndirect()) {
      pdf.replaceObject(node.getObjGen(), QPDFObjectHandle::newNull());
    }
  }
  return loops;
}

enum class TreeCheck { sound, loops, unreadable };

// Whether the page tree of `file` loops, read on a reading of its own that
// drops every page once looked at; with `bounds`, its structure's bounds are
// looked at in the same walk. None when qpdf cannot read the file.
std::optional<bool> file_tree_loops(std::span<const std::uint8_t> file, const std::optional<std::string>& password,
                                    navigation::BoundsWalk* bounds) {
  std::optional<bool> loops;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("paginaboom", reinterpret_cast<const char*>(file.data()), file.size(),
                          password ? password->c_str() : nullptr);
    loops = tree_loops(pdf, true, bounds);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  util::return_freed_memory();
  return loops;
}

// The page tree of `file`; with `doc`, its structure's bounds are kept there
// too, found in the same walk.
TreeCheck check_file(std::span<const std::uint8_t> file, const std::optional<std::string>& password,
                     const EngineDoc* doc = nullptr) {
  navigation::BoundsWalk bounds;
  const bool bounds_wanted = doc && !doc->structure_too_large();
  const std::optional<bool> loops = file_tree_loops(file, password, bounds_wanted ? &bounds : nullptr);
  if (!loops) return TreeCheck::unreadable;
  if (*loops) return TreeCheck::loops;
  if (bounds_wanted) doc->keep_structure_too_large(bounds.passed());
  return TreeCheck::sound;
}

}  // namespace

bool page_tree_loops(QPDF& pdf) { return tree_loops(pdf, false); }

StructureFindings structure_findings(QPDF& pdf, bool drop_pages) {
  navigation::BoundsWalk bounds;
  StructureFindings found;
  found.loops = tree_loops(pdf, drop_pages, &bounds);
  found.too_large = bounds.passed();
  return found;
}

std::optional<StructureFindings> structure_findings(std::span<const std::uint8_t> file,
                                                    const std::optional<std::string>& password) {
  navigation::BoundsWalk bounds;
  const std::optional<bool> loops = file_tree_loops(file, password, &bounds);
  if (!loops) return std::nullopt;
  return StructureFindings{*loops, bounds.passed()};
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
    util::return_freed_memory();
  }
  if (!*doc.page_tree_loops()) return std::nullopt;
  return EngineError::pdf(kUnreadableDocument);
}

std::optional<EngineError> structure_refusal(const Pdfium& api, const EngineDoc& doc, const std::string& refused_as) {
  if (auto loop = page_tree_loop(api, doc)) return loop;
  if (!doc.structure_too_large()) {
    doc.keep_structure_too_large(navigation::structure_too_large(doc.source_bytes(), doc.password()));
    util::return_freed_memory();
  }
  if (const std::optional<std::string>& why = *doc.structure_too_large()) return EngineError::pdf(refused_as + ": " + *why);
  return std::nullopt;
}

}  // namespace folvane::engine
