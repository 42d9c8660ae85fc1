#include "merge/merged_file.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include <map>
#include <memory>
#include <set>

#include "merge/merged_form.h"
#include "merge/object_copy.h"
#include "merge/pdf_output.h"
#include "merge/streamed_pages.h"
#include "navigation/action_walk.h"
#include "navigation/name_tree.h"
#include "navigation/outline_walk.h"
#include "navigation/walk_limits.h"

namespace folvane::merge {
namespace {

using navigation::NamedValue;

// The names one document's destinations have in the merged file: by the
// bytes of a string (its name tree) and by a name object (its catalog's
// /Dests, written with the slash).
struct DestinationNames {
  std::map<std::string, std::string> by_string, by_name;

  // A destination naming one of the document's own: its name in the merged
  // file, as a string (the merged file keeps every name in its name tree).
  std::optional<QPDFObjectHandle> renamed(QPDFObjectHandle dest) const {
    const std::map<std::string, std::string>* names = nullptr;
    std::string key;
    if (dest.isString()) {
      names = &by_string;
      key = dest.getStringValue();
    } else if (dest.isName()) {
      names = &by_name;
      key = dest.getName();
    } else {
      return std::nullopt;
    }
    const auto found = names->find(key);
    if (found == names->end()) return std::nullopt;
    return QPDFObjectHandle::newString(found->second);
  }
};

// Points the named destinations of an outline item's or an annotation's
// /Dest and /A (and the actions after it) at their merged names. The
// actions are walked by navigation::ActionWalk, each once and within its
// bound.
class DestinationRenaming {
 public:
  explicit DestinationRenaming(const DestinationNames& names) : names_(&names) {}

  void in_holder(QPDFObjectHandle dict) {
    if (!dict.isDictionary()) return;
    if (auto dest = names_->renamed(dict.getKey("/Dest"))) dict.replaceKey("/Dest", *dest);
    for (QPDFObjectHandle action : actions_.actions(dict.getKey("/A"))) {
      if (!action.getKey("/S").isNameAndEquals("/GoTo")) continue;
      if (auto dest = names_->renamed(action.getKey("/D"))) action.replaceKey("/D", *dest);
    }
  }

 private:
  const DestinationNames* names_;
  navigation::ActionWalk actions_;
};

// An attached file's name made unique: the document's place after a dash,
// before the extension ("notitie-2.txt").
std::string unique_file_name(const std::string& name, const std::string& suffix, std::set<std::string>& taken) {
  std::string unique = name;
  while (!taken.insert(unique).second) {
    const std::size_t dot = unique.rfind('.');
    const std::size_t at = dot == std::string::npos || dot == 0 ? unique.size() : dot;
    unique.insert(at, suffix);
  }
  return unique;
}

// The merged file being built, one document after the other.
class Merge {
 public:
  Merge() {
    out_.setSuppressWarnings(true);
    out_.emptyPDF();
  }

  // Adds the document `source` holds as the `place`th listed (from 0): its
  // pages are written into the file at once (StreamedPages), and let go of;
  // what refers to them is copied into the model of the rest, a stand-in
  // for each page it names.
  void add(QPDF& source, std::size_t place) {
    QPDFObjectHandle catalog = source.getRoot();

    // The outline's items, within their bound, before anything is copied.
    QPDFObjectHandle outline = catalog.getKey("/Outlines");
    std::vector<QPDFObjectHandle> items;
    if (outline.isDictionary() && outline.getKey("/First").isDictionary()) {
      items = navigation::outline_items(outline);
    } else {
      outline = QPDFObjectHandle::newNull();
    }

    // The pages first, without their annotations: a link copied before the
    // page it points at would lose its target. Article beads go: the
    // threads they belong to are not carried over.
    StreamedPages streamed(source, file_);
    streamed.write_all(pages_root_, kids_);
    const std::vector<StreamedPages::Page>& pages = streamed.pages();
    if (pages.empty()) return;
    const int start = page_count_;
    page_count_ += static_cast<int>(pages.size());
    ObjectCopy copy(out_, [&](QPDFObjGen og) -> std::optional<QPDFObjectHandle> {
      const int number = streamed.page_number(og);
      if (number == 0) return std::nullopt;
      QPDFObjectHandle stand_in = out_.makeIndirectObject(QPDFObjectHandle::newDictionary());
      stand_ins_.emplace(stand_in.getObjGen(), number);
      return stand_in;
    });

    // The named destinations, the form (its fields renamed in the copies;
    // a widget is often its field), then the annotations and the outline,
    // their copies pointed at the merged names.
    const DestinationNames names = add_names(source, place, copy);
    DestinationRenaming renaming(names);
    form_.add(catalog.getKey("/AcroForm"), copy, place);
    for (const StreamedPages::Page& page : pages) {
      if (page.annotations_number == 0) continue;
      QPDFObjectHandle copied = copy.copy(page.annotations);
      for (QPDFObjectHandle annot : copied.getArrayAsVector()) renaming.in_holder(annot);
      annotations_.emplace_back(page.annotations_number, copied);
    }
    if (outline.isDictionary()) {
      // An item's structure element would bring the whole structure tree,
      // which the merged file does not keep.
      std::vector<QPDFObjectHandle> structure_elements;
      for (QPDFObjectHandle item : items) {
        structure_elements.push_back(item.getKey("/SE"));
        item.removeKey("/SE");
      }
      QPDFObjectHandle copied = copy.copy(outline);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (!structure_elements[i].isNull()) items[i].replaceKey("/SE", structure_elements[i]);
        renaming.in_holder(copy.copy(items[i]));
      }
      add_outline(copied);
    }
    add_attachments(catalog, place, copy);

    QPDFPageLabelDocumentHelper labels(source);
    std::vector<QPDFObjectHandle> ranges;
    if (labels.hasPageLabels()) {
      any_labels_ = true;
      labels.getLabelsForPageRange(0, static_cast<long long>(pages.size()) - 1, start, ranges);
      ranges = copy.copy(QPDFObjectHandle::newArray(ranges)).getArrayAsVector();
    } else {
      // Numbered as the pages stand in the merged file, as without labels.
      ranges = {QPDFObjectHandle::newInteger(start),
                QPDFObjectHandle::parse("<< /S /D /St " + std::to_string(start + 1) + " >>")};
    }
    labels_.insert(labels_.end(), ranges.begin(), ranges.end());
  }

  int page_count() const { return page_count_; }

  bridge::Bytes write() {
    QPDFObjectHandle root = out_.getRoot();
    if (!top_items_.empty()) {
      for (std::size_t i = 0; i < top_items_.size(); ++i) {
        QPDFObjectHandle item = top_items_[i];
        item.replaceKey("/Parent", outline_root());
        if (i > 0) {
          item.replaceKey("/Prev", top_items_[i - 1]);
        } else {
          item.removeKey("/Prev");
        }
        if (i + 1 < top_items_.size()) {
          item.replaceKey("/Next", top_items_[i + 1]);
        } else {
          item.removeKey("/Next");
        }
      }
      outline_root().replaceKey("/First", top_items_.front());
      outline_root().replaceKey("/Last", top_items_.back());
      outline_root().replaceKey("/Count", QPDFObjectHandle::newInteger(outline_count_));
      root.replaceKey("/Outlines", outline_root());
    }
    if (!names_.empty() || !attachments_.empty()) {
      QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
      if (!names_.empty()) names.replaceKey("/Dests", navigation::write_name_tree(out_, std::move(names_)));
      if (!attachments_.empty()) {
        names.replaceKey("/EmbeddedFiles", navigation::write_name_tree(out_, std::move(attachments_)));
      }
      root.replaceKey("/Names", names);
    }
    if (auto form = form_.form(out_)) root.replaceKey("/AcroForm", *form);
    if (any_labels_) {
      QPDFObjectHandle labels = QPDFObjectHandle::newDictionary();
      labels.replaceKey("/Nums", QPDFObjectHandle::newArray(labels_));
      root.replaceKey("/PageLabels", labels);
    }
    // The rest of the file from the model, after the pages: a page's
    // stand-in is written as the page's number, the model's own (empty) page
    // tree as the merged one.
    const QPDFObjGen model_pages = root.getKey("/Pages").getObjGen();
    std::map<QPDFObjGen, int> numbers;
    std::vector<std::pair<QPDFObjectHandle, int>> pending;
    const PdfOutput::Numbering numbering = [&](QPDFObjectHandle reference) {
      const QPDFObjGen og = reference.getObjGen();
      if (og == model_pages) return pages_root_;
      if (const auto stand_in = stand_ins_.find(og); stand_in != stand_ins_.end()) return stand_in->second;
      if (const auto found = numbers.find(og); found != numbers.end()) return found->second;
      const int number = file_.reserve();
      numbers.emplace(og, number);
      pending.emplace_back(reference, number);
      return number;
    };
    const int catalog = file_.reserve();
    file_.write(catalog, root, numbering);
    for (const auto& [number, annotations] : annotations_) file_.write(number, annotations, numbering);
    while (!pending.empty()) {
      auto [object, number] = pending.back();
      pending.pop_back();
      file_.write(number, object, numbering);
    }
    std::string kids;
    for (int kid : kids_) kids += std::to_string(kid) + " 0 R ";
    file_.write_text(pages_root_, "<< /Type /Pages /Count " + std::to_string(kids_.size()) + " /Kids [ " + kids + "] >>");
    return file_.finish(catalog);
  }

 private:
  QPDFObjectHandle outline_root() {
    if (!outline_root_.isDictionary()) {
      outline_root_ = out_.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    }
    return outline_root_;
  }

  // The top level of a copied outline joins the merged one.
  void add_outline(QPDFObjectHandle outline) {
    std::set<QPDFObjGen> met;
    const std::vector<QPDFObjectHandle> top = navigation::outline_level(outline.getKey("/First"), met);
    QPDFObjectHandle count = outline.getKey("/Count");
    outline_count_ += count.isInteger() && count.getIntValue() > 0 ? count.getIntValue()
                                                                   : static_cast<long long>(top.size());
    top_items_.insert(top_items_.end(), top.begin(), top.end());
  }

  // The document's named destinations, copied and named for the merged
  // file; a name an earlier document holds gets the document's place.
  DestinationNames add_names(QPDF& source, std::size_t place, ObjectCopy& copy) {
    QPDFObjectHandle catalog = source.getRoot();
    std::vector<NamedValue> found;
    std::vector<bool> from_tree;
    QPDFObjectHandle names_root = catalog.getKey("/Names");
    QPDFObjectHandle tree = names_root.isDictionary() ? names_root.getKey("/Dests") : QPDFObjectHandle::newNull();
    if (tree.isDictionary()) {
      for (NamedValue& pair : navigation::name_tree_pairs(tree)) {
        found.push_back(std::move(pair));
        from_tree.push_back(true);
      }
    }
    QPDFObjectHandle dests = catalog.getKey("/Dests");
    if (dests.isDictionary()) {
      for (const auto& [key, value] : dests.getDictAsMap()) {
        found.emplace_back(key, value);
        from_tree.push_back(false);
      }
    }
    std::vector<QPDFObjectHandle> values;
    for (const NamedValue& pair : found) values.push_back(pair.second);
    values = copy.copy(QPDFObjectHandle::newArray(values)).getArrayAsVector();

    DestinationNames names;
    const std::string suffix = "-" + std::to_string(place + 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
      std::map<std::string, std::string>& kind = from_tree[i] ? names.by_string : names.by_name;
      if (kind.count(found[i].first)) continue;  // a name given twice: the first holds
      std::string name = from_tree[i] ? found[i].first : found[i].first.substr(1);
      while (!taken_.insert(name).second) name += suffix;
      kind[found[i].first] = name;
      names_.emplace_back(name, values[i]);
    }
    return names;
  }

  // The document's attached files, copied, under names no earlier
  // document's attachment has.
  void add_attachments(QPDFObjectHandle catalog, std::size_t place, ObjectCopy& copy) {
    QPDFObjectHandle names = catalog.getKey("/Names");
    QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/EmbeddedFiles") : QPDFObjectHandle::newNull();
    if (!tree.isDictionary()) return;
    std::vector<NamedValue> found = navigation::name_tree_pairs(tree);
    std::vector<QPDFObjectHandle> values;
    for (const NamedValue& pair : found) values.push_back(pair.second);
    values = copy.copy(QPDFObjectHandle::newArray(values)).getArrayAsVector();
    const std::string suffix = "-" + std::to_string(place + 1);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (!seen.insert(found[i].first).second) continue;  // a name given twice: the first holds
      const std::string text = QPDFObjectHandle::newString(found[i].first).getUTF8Value();
      const std::string unique = unique_file_name(text, suffix, file_names_);
      attachments_.emplace_back(unique == text ? found[i].first : QPDFObjectHandle::newUnicodeString(unique).getStringValue(),
                                values[i]);
    }
  }

  QPDF out_;  // all but the pages
  PdfOutput file_;
  const int pages_root_ = file_.reserve();
  std::vector<int> kids_;
  std::map<QPDFObjGen, int> stand_ins_;  // a page's stand-in in out_, the page's number
  std::vector<std::pair<int, QPDFObjectHandle>> annotations_;  // a page's /Annots, by the number it refers to
  int page_count_ = 0;
  QPDFObjectHandle outline_root_;
  std::vector<QPDFObjectHandle> top_items_;
  long long outline_count_ = 0;
  std::vector<NamedValue> names_;
  std::set<std::string> taken_;
  std::vector<NamedValue> attachments_;
  std::set<std::string> file_names_;
  MergedForm form_;
  std::vector<QPDFObjectHandle> labels_;
  bool any_labels_ = false;
};

}  // namespace

engine::Result<bridge::Bytes> merged_file(const std::vector<MergeSource>& sources, int& page_count) {
  page_count = 0;
  try {
    // The sources stay open until the file is written: the copies read
    // their streams from them. Each listing reads its file anew: its pages
    // are let go of as they are written.
    std::vector<std::unique_ptr<QPDF>> open;
    Merge merge;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const MergeSource& source = sources[i];
      QPDF& pdf = *open.emplace_back(std::make_unique<QPDF>());
      pdf.setSuppressWarnings(true);
      pdf.processMemoryFile("document", reinterpret_cast<const char*>(source.file.data()), source.file.size(),
                            source.password ? source.password->c_str() : nullptr);
      merge.add(pdf, i);
    }
    page_count = merge.page_count();
    if (page_count == 0) return bridge::Bytes{};
    return merge.write();
  } catch (const std::exception& e) {
    return engine::EngineError::pdf(std::string(kMergeFailed) + ": " + e.what());
  }
}

}  // namespace folvane::merge
