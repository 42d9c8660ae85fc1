#include "edit/appended_content.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <memory>
#include <set>

#include "contentcut/content_items.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "merge/name_spelling.h"
#include "rewrite/object_snapshot.h"
#include "contentcut/rewrite_step.h"
#include "util/freed_memory.h"

namespace folvane::edit {
namespace {

using engine::Result;

// Old objects come back as they were; new ones where the scratch page drew
// them, within the tolerance a rewrite is held to.
constexpr float kSameTolerance = 0.01f;
constexpr float kDrawnTolerance = 0.5f;

struct ClosePage {
  const pdfium::Pdfium* api;
  pdfium::FPDF_PAGE page;
  ~ClosePage() {
    if (page) api->FPDF_ClosePage(page);
  }
};

// The shots of a page's objects, or none when it cannot be loaded.
std::optional<std::vector<rewrite::ObjectShot>> page_shots(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                           std::uint32_t index) {
  ClosePage page{&api, api.FPDF_LoadPage(document, static_cast<int>(index))};
  if (!page.page) return std::nullopt;
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.page));
  if (!text_page) return std::nullopt;
  return rewrite::snapshot_objects(api, page.page, text_page.get());
}

// The document's own font of the drawing: the entry of the font page's
// fonts with the same base font name and subtype as `theirs`, the copy
// the scratch document holds; null when there is none.
QPDFObjectHandle own_font(QPDFPageObjectHelper& font_page, const ScratchDrawing& drawing, QPDFObjectHandle theirs) {
  if (!drawing.own_font || !theirs.isDictionary()) return QPDFObjectHandle::newNull();
  // The copy PDFium made of it names it as the document does, subset tag
  // and all.
  QPDFObjectHandle base = theirs.getKey("/BaseFont");
  if (!base.isName()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle resources = font_page.getAttribute("/Resources", false);
  QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  if (!fonts.isDictionary()) return QPDFObjectHandle::newNull();
  for (auto [name, font] : fonts.ditems()) {
    if (!font.isDictionary()) continue;
    QPDFObjectHandle named = font.getKey("/BaseFont");
    if (named.isName() && named.getName() == base.getName() &&
        font.getKey("/Subtype").unparse() == theirs.getKey("/Subtype").unparse()) {
      return font;
    }
  }
  return QPDFObjectHandle::newNull();
}

// Every resource of the scratch page joined to `page`'s resources under a
// new name; the names, old and new. False when the scratch page's resources
// cannot be taken over so.
bool join_resources(QPDF& pdf, QPDFPageObjectHelper& page, QPDFPageObjectHelper& font_page, QPDF& scratch,
                    QPDFPageObjectHelper& drawn, const ScratchDrawing& drawing,
                    std::vector<std::pair<std::string, std::string>>& renamed) {
  QPDFObjectHandle theirs = drawn.getAttribute("/Resources", false);
  if (!theirs.isDictionary()) return true;
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  QPDFObjectHandle own = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
  // A new name is used in no kind of resource of the page.
  std::set<std::string> used;
  for (auto [kind, entries] : own.ditems()) {
    if (!entries.isDictionary()) continue;
    for (const std::string& name : entries.getKeys()) used.insert(name);
  }
  int next = 1;
  for (auto [kind, entries] : theirs.ditems()) {
    if (!entries.isDictionary()) continue;  // /ProcSet: nothing to name
    QPDFObjectHandle ours = own.getKey(kind);
    if (!ours.isNull() && !ours.isDictionary()) return false;
    ours = ours.isDictionary() ? ours.shallowCopy() : QPDFObjectHandle::newDictionary();
    for (auto [name, value] : entries.ditems()) {
      // One old name stands for one resource in the content.
      const bool known = std::any_of(renamed.begin(), renamed.end(), [&](const auto& r) { return r.first == name; });
      if (known) return false;
      std::string fresh;
      do {
        fresh = "/FvA" + std::to_string(next++);
      } while (used.count(fresh));
      used.insert(fresh);
      QPDFObjectHandle taken = kind == "/Font" ? own_font(font_page, drawing, value) : QPDFObjectHandle::newNull();
      if (taken.isNull()) {
        QPDFObjectHandle foreign = value.isIndirect() ? value : scratch.makeIndirectObject(value);
        taken = pdf.copyForeignObject(foreign);
      }
      ours.replaceKey(fresh, taken);
      renamed.emplace_back(name, fresh);
    }
    own.replaceKey(kind, ours);
  }
  page.getObjectHandle().replaceKey("/Resources", own);
  return true;
}

}  // namespace

std::optional<std::string> content_with_names(const std::string& content,
                                              const std::vector<std::pair<std::string, std::string>>& renamed) {
  auto input = std::make_shared<BufferInputSource>("inhoud", content);
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  tokenizer.includeIgnorable();
  std::string out;
  while (true) {
    const QPDFTokenizer::Token token = tokenizer.readToken(input, "inhoud", true);
    switch (token.getType()) {
      case QPDFTokenizer::tt_eof: return out;
      case QPDFTokenizer::tt_bad: return std::nullopt;
      case QPDFTokenizer::tt_name: {
        const auto found = std::find_if(renamed.begin(), renamed.end(),
                                        [&](const auto& r) { return r.first == token.getValue(); });
        out += found == renamed.end() ? token.getRawValue() : merge::name_token(found->second);
        break;
      }
      case QPDFTokenizer::tt_word:
        // An inline image's data is no run of tokens.
        if (token.getValue() == "ID") return std::nullopt;
        out += token.getRawValue();
        break;
      default: out += token.getRawValue(); break;
    }
  }
}

Result<Appended> append_drawing(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                                const ScratchDrawing& drawing, const std::vector<std::optional<std::string>>& texts) {
  if (auto loop = engine::page_tree_loop(api, doc)) return *loop;
  // What the scratch page drew, as PDFium reads it back.
  std::vector<rewrite::ObjectShot> drawn;
  {
    pdfium::ScopedDocument scratch(api,
                                   api.FPDF_LoadMemDocument64(drawing.bytes.data(), drawing.bytes.size(), nullptr));
    if (!scratch) return engine::engine_error_from_pdfium("kladdocument kan niet worden gelezen");
    auto shots = page_shots(api, scratch.get(), drawing.page);
    if (!shots) return engine::engine_error_from_pdfium("kladpagina kan niet worden gelezen");
    drawn = std::move(*shots);
  }
  if (drawn.size() != texts.size()) return Appended::not_written;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] && (drawn[i].kind != pdfium::FPDF_PAGEOBJ_TEXT || drawn[i].text != rewrite::visible_chars(*texts[i]))) {
      return Appended::text_not_shown;
    }
  }
  auto before = page_shots(api, doc.document(), page_index);
  if (!before) return engine::engine_error_from_pdfium("pagina " + std::to_string(page_index) + " kan niet worden geladen");

  // The scratch document the new resources are copied from: its streams
  // are read when the document is written.
  std::unique_ptr<QPDF> scratch;
  const auto change = [&](QPDF& pdf, QPDFPageObjectHelper page, QPDFPageObjectHelper font_page) {
    scratch = std::make_unique<QPDF>();
    scratch->setSuppressWarnings(true);
    scratch->processMemoryFile("klad", reinterpret_cast<const char*>(drawing.bytes.data()), drawing.bytes.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*scratch).getAllPages();
    if (drawing.page >= pages.size()) return false;
    QPDFPageObjectHelper& drawn_page = pages[drawing.page];
    const auto content = contentcut::page_content(drawn_page);
    if (!content) return false;
    std::vector<std::pair<std::string, std::string>> renamed;
    if (!join_resources(pdf, page, font_page, *scratch, drawn_page, drawing, renamed)) return false;
    const auto written = content_with_names(*content, renamed);
    if (!written) return false;
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "Q\n" + *written), false);
    return true;
  };
  const auto holds = [&](pdfium::FPDF_DOCUMENT loaded) -> Result<bool> {
    const auto after = page_shots(api, loaded, page_index);
    if (!after || after->size() != before->size() + drawn.size()) return false;
    for (std::size_t i = 0; i < before->size(); ++i) {
      if (!rewrite::same_object((*before)[i], (*after)[i], kSameTolerance)) return false;
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (!rewrite::same_object(drawn[i], (*after)[before->size() + i], kDrawnTolerance)) return false;
    }
    return true;
  };
  auto done = contentcut::rewrite_page_reading(api, doc, page_index,
                                               drawing.own_font ? drawing.own_font_page : page_index, change, holds,
                                               "tekst");
  // The rewrite read and wrote the whole document.
  util::return_freed_memory();
  if (!done) return done.error();
  return done.value() ? Appended::done : Appended::not_written;
}

}  // namespace folvane::edit
