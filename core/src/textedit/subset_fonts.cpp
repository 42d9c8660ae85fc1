/*
 * Reads the document a second time with qpdf to find which page fonts carry a subset tag, and
 * flags text items by the result. mark_subset_items takes the table from subset_font_names, which
 * answers from the copy kept with the document or has read_subset_font_names walk the pages. A
 * read that fails gives an empty or shorter table, not an error.
 */
#include "textedit/subset_fonts.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "lock/qpdf_io.h"
#include "save/pdfium_save.h"
#include "textedit/glyph_coverage.h"

namespace folvane::textedit {

namespace {
SubsetNames read_subset_font_names(const pdfium::Pdfium& api, const engine::EngineDoc& doc);
}  // namespace

SubsetNames subset_font_names(const pdfium::Pdfium& api, const engine::EngineDoc& doc) {
  if (doc.source_tagged_fonts()) return *doc.source_tagged_fonts();
  SubsetNames names = read_subset_font_names(api, doc);
  // Only names read from source bytes are kept. A document made in memory is saved and read again
  // on each call, so the table follows its current fonts.
  if (!doc.source_bytes().empty()) doc.keep_source_tagged_fonts(names);
  return names;
}

void mark_subset_items(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                       std::vector<bridge::PdfTextItem>& items) {
  std::optional<SubsetNames> names;
  for (bridge::PdfTextItem& item : items) {
    if (!item.embedded || item.subset) continue;
    // Read at the first embedded item not yet marked: a list without one costs no parse.
    if (!names) names = subset_font_names(api, doc);
    if (names->count(item.baseFont)) item.subset = true;
  }
}

namespace {

SubsetNames read_subset_font_names(const pdfium::Pdfium& api, const engine::EngineDoc& doc) {
  SubsetNames names;
  bridge::Bytes written;
  if (doc.source_bytes().empty()) {
    // A document made in memory (a merge): its current bytes.
    auto saved = save::pdfium_save(api, doc);
    if (!saved) return names;
    written = std::move(saved.value());
  }
  const bridge::Bytes& bytes = doc.source_bytes().empty() ? written : doc.source_bytes();
  auto loaded = lock::load_pdf(bytes);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(loaded)) return names;
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  try {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      // getAttribute also finds resources inherited from a parent node of the page tree; false
      // leaves shared ones uncopied, as nothing is changed here.
      QPDFObjectHandle resources = page.getAttribute("/Resources", false);
      if (!resources.isDictionary()) continue;
      QPDFObjectHandle fonts = resources.getKey("/Font");
      if (!fonts.isDictionary()) continue;
      for (const std::string& key : fonts.getKeys()) {
        QPDFObjectHandle font = fonts.getKey(key);
        if (!font.isDictionary()) continue;
        QPDFObjectHandle base = font.getKey("/BaseFont");
        if (!base.isName()) continue;
        // qpdf's names begin with a slash: "/ABCDEF+Arial" is cut to "ABCDEF+Arial" and entered
        // under "Arial".
        const std::string tagged = base.getName().substr(1);
        auto [stripped, subset] = strip_subset_prefix(tagged);
        if (subset) names[stripped].insert(tagged);
      }
    }
  } catch (const std::exception&) {
    // A damaged page tree: what was read so far.
  }
  return names;
}

}  // namespace

}  // namespace folvane::textedit
