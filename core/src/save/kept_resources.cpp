#include "save/kept_resources.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lock/qpdf_io.h"
#include "save/page_walk.h"
#include "util/freed_memory.h"

namespace folvane::save {
namespace {

// The resource categories PDFium's content writer prunes, by the operator
// that names an entry (its first operand).
const std::map<std::string, std::string>& pruned_categories() {
  static const std::map<std::string, std::string> kByOperator = {
      {"Tf", "/Font"}, {"Do", "/XObject"}, {"gs", "/ExtGState"}};
  return kByOperator;
}

using NamedResource = std::pair<std::string, std::string>;  // category, name

class NamesUsed final : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::set<NamedResource> names;

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      if (operands_ < 1) first_ = object;
      ++operands_;
      return;
    }
    const auto category = pruned_categories().find(object.getOperatorValue());
    if (category != pruned_categories().end() && operands_ > 0 && first_.isName()) {
      names.emplace(category->second, first_.getName());
    }
    operands_ = 0;
  }
  void handleEOF() override {}

 private:
  QPDFObjectHandle first_;
  int operands_ = 0;
};

bool has_entry(QPDFObjectHandle resources, const NamedResource& r) {
  return resources.isDictionary() && resources.getKey(r.first).isDictionary() &&
         resources.getKey(r.first).hasKey(r.second) && !resources.getKey(r.first).getKey(r.second).isNull();
}

// The names the page's content streams use and its resources (own or
// inherited) lack. Only pages of more than one content stream are read.
std::vector<NamedResource> missing_names(QPDFPageObjectHelper page) {
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  if (!contents.isArray() || contents.getArrayNItems() < 2) return {};
  NamesUsed used;
  page.parseContents(&used);
  std::vector<NamedResource> missing;
  const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  for (const NamedResource& r : used.names) {
    if (!has_entry(resources, r)) missing.push_back(r);
  }
  return missing;
}

// Whether a page of `saved` lacks a name, looked for one page at a time: a
// save whose pages lack nothing (nearly every one) does not hold a reading
// of every page.
bool some_page_lacks_names(const bridge::Bytes& saved) {
  auto loaded = lock::load_pdf(saved);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(loaded)) return false;
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  bool lacks = false;
  for_each_leaf_page(pdf, [&](QPDFObjectHandle page) {
    if (!lacks && !missing_names(QPDFPageObjectHelper(page)).empty()) lacks = true;
    forget(pdf, page);
  });
  return lacks;
}

// The value to put into `saved` for an entry of `reference`: the same
// object where the saved file still holds it (PDFium keeps the numbers of
// the objects it read), else a copy.
QPDFObjectHandle local_value(QPDF& saved, QPDF& reference, QPDFObjectHandle value) {
  if (value.isIndirect()) {
    if (saved.getXRefTable().count(value.getObjGen()) != 0) return saved.getObject(value.getObjGen());
    return saved.copyForeignObject(value);
  }
  return saved.copyForeignObject(reference.makeIndirectObject(value));
}

}  // namespace

std::optional<bridge::Bytes> with_page_resources_kept(const bridge::Bytes& saved_bytes,
                                                       std::span<const std::uint8_t> read_from) {
  if (read_from.empty()) return std::nullopt;
  try {
    if (!some_page_lacks_names(saved_bytes)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  util::return_freed_memory();
  auto loaded = lock::load_pdf(saved_bytes);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(loaded)) return std::nullopt;
  QPDF& saved = *std::get<std::unique_ptr<QPDF>>(loaded);
  std::unique_ptr<QPDF> reference;
  std::map<QPDFObjGen, QPDFPageObjectHelper> reference_pages;
  bool restored = false;
  try {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(saved).getAllPages()) {
      const std::vector<NamedResource> missing = missing_names(page);
      if (missing.empty()) continue;

      if (!reference) {
        auto read = lock::load_pdf(read_from);
        if (!std::holds_alternative<std::unique_ptr<QPDF>>(read)) return std::nullopt;
        reference = std::move(std::get<std::unique_ptr<QPDF>>(read));
        for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(*reference).getAllPages()) {
          reference_pages.emplace(p.getObjectHandle().getObjGen(), p);
        }
      }
      const auto before = reference_pages.find(page.getObjectHandle().getObjGen());
      if (before == reference_pages.end()) continue;
      QPDFObjectHandle old_resources = before->second.getAttribute("/Resources", false);
      for (const NamedResource& r : missing) {
        if (!has_entry(old_resources, r)) continue;
        // The page's own resources, and its own dictionary of the category:
        // the name comes back on this page only.
        QPDFObjectHandle own = page.getAttribute("/Resources", true);
        if (!own.isDictionary()) {
          own = QPDFObjectHandle::newDictionary();
          page.getObjectHandle().replaceKey("/Resources", own);
        }
        QPDFObjectHandle entries = own.getKey(r.first);
        if (!entries.isDictionary()) {
          entries = QPDFObjectHandle::newDictionary();
        } else if (entries.isIndirect()) {
          entries = entries.shallowCopy();
        }
        own.replaceKey(r.first, entries);
        entries.replaceKey(r.second, local_value(saved, *reference, old_resources.getKey(r.first).getKey(r.second)));
        restored = true;
      }
    }
    if (!restored) return std::nullopt;
    return lock::write_pdf(saved, saved_bytes.size() + saved_bytes.size() / 16 + 4096, [](QPDFWriter&) {});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace folvane::save
