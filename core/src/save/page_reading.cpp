#include "save/page_reading.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "merge/name_spelling.h"
#include "save/page_walk.h"
#include "util/freed_memory.h"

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

// A page as the file holds it: its number, and each key with how deeply its
// value nests.
struct PageKeys {
  QPDFObjGen object;
  std::vector<std::pair<std::string, int>> keys;
};

PageKeys page_keys(QPDFObjectHandle page) {
  PageKeys read{page.getObjGen(), {}};
  for (const auto& [key, value] : page.ditems()) read.keys.emplace_back(key, nesting(value));
  return read;
}

// The pages of the file PDFium read, each dropped from the reading once
// noted.
std::vector<PageKeys> read_pages(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  std::unique_ptr<QPDF> source = read(file, password);
  std::vector<PageKeys> pages;
  for_each_leaf_page(*source, [&](QPDFObjectHandle page) {
    pages.push_back(page_keys(page));
    forget(*source, page);
  });
  return pages;
}

// What the page lost in the rewrite: its missing keys, then its cut ones.
std::string losses(const PageKeys& read, QPDFObjectHandle written) {
  std::string missing, cut;
  for (const auto& [key, was] : read.keys) {
    const std::string spelled = merge::name_token(key);
    if (!written.hasKey(key)) {
      missing += (missing.empty() ? "" : ", ") + spelled;
      continue;
    }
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
  // One file read at a time, one page of it held at a time: the check costs
  // a note of each page's keys, not two readings of every page.
  std::vector<PageKeys> pages;
  try {
    pages = read_pages(read_from, password);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  util::return_freed_memory();
  std::optional<engine::EngineError> refusal;
  try {
    std::unique_ptr<QPDF> rewrite = read(written, password);
    for (std::size_t i = 0; i < pages.size() && !refusal; ++i) {
      QPDFObjectHandle now = rewritten_page(*rewrite, pages[i].object);
      // A page the document no longer holds was taken out by a command.
      if (!now.isDictionary()) continue;
      const std::string lost = losses(pages[i], now);
      if (!lost.empty()) {
        refusal = engine::EngineError::pdf(std::string(kPageNotSafe) + ": pagina " + std::to_string(i + 1) +
                                           " is niet volledig gelezen (" + lost + ")");
      }
      forget(*rewrite, now);
    }
  } catch (const std::exception&) {
    refusal = engine::EngineError::pdf(std::string(kPageNotSafe) + ": het herschreven document is onleesbaar");
  }
  util::return_freed_memory();
  return refusal;
}

}  // namespace folvane::save
