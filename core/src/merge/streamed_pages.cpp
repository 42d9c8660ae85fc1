#include "merge/streamed_pages.h"

#include <array>
#include <set>

#include "merge/object_copy.h"

namespace folvane::merge {
namespace {

// What a page takes from its ancestors when it has none of its own.
constexpr std::array<const char*, 4> kInherited = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

}  // namespace

int StreamedPages::page_number(QPDFObjGen page) const {
  const auto found = page_numbers_.find(page);
  return found == page_numbers_.end() ? 0 : found->second;
}

void StreamedPages::write_all(int parent, std::vector<int>& kids) {
  struct Node {
    QPDFObjectHandle node;
    std::vector<QPDFObjectHandle> inherited;  // by kInherited; null where none
  };
  std::vector<Node> todo{{source_->getRoot().getKey("/Pages"), std::vector<QPDFObjectHandle>(kInherited.size())}};
  std::set<QPDFObjGen> nodes_met;
  while (!todo.empty()) {
    Node item = std::move(todo.back());
    todo.pop_back();
    QPDFObjectHandle node = item.node;
    if (node.isIndirect()) {
      // A page the tree lists again (already let go): a copy of the first.
      if (const int first = page_number(node.getObjGen())) {
        Page again;
        again.number = out_->reserve();
        out_->write_copy(again.number, first);
        pages_.push_back(again);
        kids.push_back(again.number);
        continue;
      }
    }
    if (!node.isDictionary()) continue;
    QPDFObjectHandle kids_of = node.getKey("/Kids");
    if (node.getKey("/Type").isNameAndEquals("/Page") || !kids_of.isArray()) {
      write_page(node, item.inherited, parent);
      kids.push_back(pages_.back().number);
      continue;
    }
    if (node.isIndirect() && !nodes_met.insert(node.getObjGen()).second) continue;
    for (std::size_t i = 0; i < kInherited.size(); ++i) {
      QPDFObjectHandle own = node.getKey(kInherited[i]);
      if (!own.isNull()) item.inherited[i] = own;
    }
    const std::vector<QPDFObjectHandle> list = kids_of.getArrayAsVector();
    for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back({*it, item.inherited});
  }
}

void StreamedPages::write_page(QPDFObjectHandle page, std::vector<QPDFObjectHandle> inherited, int parent) {
  Page written;
  written.number = out_->reserve();
  if (page.isIndirect()) page_numbers_.emplace(page.getObjGen(), written.number);

  // The page as written: its own keys, what it inherits, its place in the
  // merged tree; the source's dictionary is left as it is.
  QPDFObjectHandle dict = page.shallowCopy();
  for (const char* key : {"/Parent", "/Annots", "/B"}) dict.removeKey(key);
  for (std::size_t i = 0; i < kInherited.size(); ++i) {
    if (dict.getKey(kInherited[i]).isNull() && !inherited[i].isNull()) dict.replaceKey(kInherited[i], inherited[i]);
  }
  if (!dict.getKey("/Type").isNameAndEquals("/Page")) dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  std::string extra = "/Parent " + std::to_string(parent) + " 0 R";
  QPDFObjectHandle annotations = page.getKey("/Annots");
  if (annotations.isArray()) {
    written.annotations = annotations;
    written.annotations_number = out_->reserve();
    extra += " /Annots " + std::to_string(written.annotations_number) + " 0 R";
  }
  const PdfOutput::Numbering numbering = [this](QPDFObjectHandle reference) { return number_of(reference); };
  out_->write(written.number, dict, numbering, extra);
  while (!pending_.empty()) {
    auto [object, number] = pending_.back();
    pending_.pop_back();
    out_->write(number, object, numbering);
  }
  pages_.push_back(written);
  // What refers to the page from now on finds it by its number.
  if (page.isIndirect()) source_->replaceObject(page.getObjGen(), QPDFObjectHandle::newNull());
}

int StreamedPages::number_of(QPDFObjectHandle reference) {
  const QPDFObjGen og = reference.getObjGen();
  if (const int page = page_number(og)) return page;
  const auto found = numbers_.find(og);
  if (found != numbers_.end()) return found->second;
  if (is_page_node(reference)) return 0;
  const int number = out_->reserve();
  numbers_.emplace(og, number);
  pending_.emplace_back(reference, number);
  return number;
}

}  // namespace folvane::merge
