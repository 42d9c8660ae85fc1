#include "save/page_reading.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/page_tree_check.h"
#include "merge/name_spelling.h"

namespace folvane::save {
namespace {

// A value nested this deep or less is never cut by a reader; a deeper one
// written shallower than it was read has been.
constexpr int kShallow = 16;
// How far a value's nesting is followed, and how many of its items.
constexpr int kDepthFollowed = 4096;
constexpr std::size_t kItemsFollowed = 1'000'000;

std::unique_ptr<QPDF> read(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processMemoryFile("pagina's", reinterpret_cast<const char*>(file.data()), file.size(),
                         password ? password->c_str() : nullptr);
  return pdf;
}

// The page dictionaries of the file's page tree in page order, walked by a
// list of work (each node once, no deeper than PDFium reads a tree).
std::vector<QPDFObjectHandle> leaf_pages(QPDF& pdf) {
  std::vector<QPDFObjectHandle> pages;
  std::set<QPDFObjGen> met;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{pdf.getRoot().getKey("/Pages"), 0}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (!node.isDictionary() || depth > engine::kMaxPageTreeDepth) continue;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
      if (node.isIndirect()) pages.push_back(node);
      continue;
    }
    std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
    for (auto it = items.rbegin(); it != items.rend(); ++it) todo.emplace_back(*it, depth + 1);
  }
  return pages;
}

// How deep the direct containers of a value nest (0 for anything else),
// followed by a list of work up to the bounds above.
int nesting(QPDFObjectHandle value) {
  int deepest = 0;
  std::size_t seen = 0;
  std::vector<std::pair<QPDFObjectHandle, int>> todo{{value, 1}};
  while (!todo.empty() && seen++ < kItemsFollowed) {
    auto [item, depth] = todo.back();
    todo.pop_back();
    if (item.isIndirect() || !(item.isArray() || item.isDictionary())) continue;
    deepest = std::max(deepest, depth);
    if (depth >= kDepthFollowed) continue;
    if (item.isArray()) {
      for (QPDFObjectHandle child : item.aitems()) todo.emplace_back(child, depth + 1);
    } else {
      for (const auto& [key, child] : item.ditems()) todo.emplace_back(child, depth + 1);
    }
  }
  return deepest;
}

// The page as the rewrite holds it: the object of the same number (PDFium
// keeps the numbers of the objects it read, writing generation 0).
QPDFObjectHandle rewritten_page(QPDF& written, QPDFObjGen read) {
  QPDFObjectHandle page = written.getObjectByID(read.getObj(), 0);
  if (!page.isDictionary() && read.getGen() != 0) page = written.getObjectByObjGen(read);
  return page;
}

// What the page lost in the rewrite: its missing keys, then its cut ones.
std::string losses(QPDFObjectHandle read, QPDFObjectHandle written) {
  std::string missing, cut;
  for (const auto& [key, value] : read.ditems()) {
    const std::string spelled = merge::name_token(key);
    if (!written.hasKey(key)) {
      missing += (missing.empty() ? "" : ", ") + spelled;
      continue;
    }
    const int was = nesting(value);
    if (was > kShallow && nesting(written.getKey(key)) < was) cut += (cut.empty() ? "" : ", ") + spelled;
  }
  std::string out;
  if (!missing.empty()) out += "zonder " + missing;
  if (!cut.empty()) out += std::string(out.empty() ? "" : "; ") + "ingekort: " + cut;
  return out;
}

}  // namespace

std::optional<engine::EngineError> pages_lost_in_rewrite(std::span<const std::uint8_t> read_from,
                                                         std::span<const std::uint8_t> written,
                                                         const std::optional<std::string>& password) {
  std::unique_ptr<QPDF> source, rewrite;
  std::vector<QPDFObjectHandle> pages;
  try {
    source = read(read_from, password);
    pages = leaf_pages(*source);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  try {
    rewrite = read(written, password);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      QPDFObjectHandle now = rewritten_page(*rewrite, pages[i].getObjGen());
      // A page the document no longer holds was taken out by a command.
      if (!now.isDictionary()) continue;
      const std::string lost = losses(pages[i], now);
      if (lost.empty()) continue;
      return engine::EngineError::pdf(std::string(kPageNotSafe) + ": pagina " + std::to_string(i + 1) +
                                      " is niet volledig gelezen (" + lost + ")");
    }
  } catch (const std::exception&) {
    return engine::EngineError::pdf(std::string(kPageNotSafe) + ": het herschreven document is onleesbaar");
  }
  return std::nullopt;
}

}  // namespace folvane::save
