/*
 * Ties a PDFium document to its form environment, its adopted fonts and the bytes it is read from,
 * so that they are set up and torn down together. load_document hands a freshly loaded document to
 * an EngineDoc; replace_document later swaps in another through the same close_document and
 * open_form. doc_page gives out pages that write pending changes back when they close, which has
 * to happen while their document is still open.
 */
#include "engine/engine_doc.h"

#include <utility>

#include "engine/form_field_walk.h"
#include "engine/pdfium_failure.h"

namespace folvane::engine {

EngineDoc::EngineDoc(const Pdfium& api, pdfium::FPDF_DOCUMENT document, bridge::Bytes source,
                     std::optional<std::string> password, bool form_now)
    : api_(&api), document_(document), source_(std::move(source)), password_(std::move(password)) {
  if (form_now) open_form();
}

EngineDoc::~EngineDoc() { close_document(); }

void EngineDoc::open_form() {
  // Asked first, so that a document without a form is spared the walk over its field tree.
  if (api_->FPDF_GetFormType(document_) == pdfium::FORMTYPE_NONE) return;
  // A field tree whose kids repeat would hold the engine in PDFium's form
  // loading for minutes: the pages are then drawn without their form.
  set_up_form(form_walk_too_long(read_from_bytes(), password_));
}

void EngineDoc::set_up_form(bool too_long) {
  // An environment that already stands is kept; a second one would overwrite the only handle to
  // it.
  if (form_ || api_->FPDF_GetFormType(document_) == pdfium::FORMTYPE_NONE) return;
  form_left_out_ = too_long;
  if (form_left_out_) return;
  // PDFium keeps a pointer to this struct until the environment is exited, so it lives on the heap
  // as long as form_ does.
  form_info_ = std::make_unique<pdfium::FPDF_FORMFILLINFO>();
  form_ = api_->FPDFDOC_InitFormFillEnvironment(document_, form_info_.get());
  if (!form_) form_info_.reset();
}

// The order matters: the form environment and the fonts both belong to the document and go before
// it, and form_info_ outlives the environment that points to it.
void EngineDoc::close_document() {
  if (form_) api_->FPDFDOC_ExitFormFillEnvironment(form_);
  form_ = nullptr;
  form_info_.reset();
  form_left_out_ = false;
  for (pdfium::FPDF_FONT font : fonts_) api_->FPDFFont_Close(font);
  fonts_.clear();
  api_->FPDF_CloseDocument(document_);
  document_ = nullptr;
}

void EngineDoc::replace_document(pdfium::FPDF_DOCUMENT document, bridge::Bytes read_from) {
  // Closed before rewritten_ is overwritten below, since after an earlier replacement the old
  // document still reads from those bytes.
  close_document();
  kept_reading_.reset();  // it reads the bytes let go here
  ++generation_;
  rewritten_ = std::move(read_from);
  document_ = document;
  pdfium_ahead_ = false;
  written_whole_ = false;
  page_reading_.reset();
  // Comes last because it needs the new document_ and walks the new bytes through
  // read_from_bytes().
  open_form();
}

int EngineDoc::page_count() const { return api_->FPDF_GetPageCount(document_); }

void EngineDoc::adopt_font(pdfium::FPDF_FONT font) {
  if (font) fonts_.push_back(font);
}

Result<std::unique_ptr<EngineDoc>> load_document(const Pdfium& api, bridge::Bytes bytes,
                                                 const std::optional<std::string>& password, bool form_now) {
  if (bytes.empty()) return engine_error_from_load("het bestand is leeg");
  // PDFium keeps this pointer, so the move of bytes into the EngineDoc must carry the same buffer
  // along.
  pdfium::ScopedDocument document(
      api, api.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), password ? password->c_str() : nullptr));
  if (!document) return engine_error_from_load(load_failure_description(api));
  auto doc = std::make_unique<EngineDoc>(api, document.get(), std::move(bytes), password, form_now);
  document.release();  // the EngineDoc owns it now
  return doc;
}

// The source is left with a null page, which makes its close() do nothing, so the page is closed
// once.
LoadedPage::LoadedPage(LoadedPage&& o) noexcept
    : api_(o.api_), page_(std::exchange(o.page_, nullptr)), owner_(o.owner_), changed_(o.changed_) {}

LoadedPage& LoadedPage::operator=(LoadedPage&& o) noexcept {
  if (this != &o) {
    close();
    api_ = o.api_;
    page_ = std::exchange(o.page_, nullptr);
    owner_ = o.owner_;
    changed_ = o.changed_;
  }
  return *this;
}

LoadedPage::~LoadedPage() { close(); }

bool LoadedPage::generate_content() {
  // Cleared before the call, so a failed regeneration is not tried again by close() either.
  changed_ = false;
  return api_->FPDFPage_GenerateContent(page_);
}

void LoadedPage::close() {
  if (!page_) return;
  if (changed_) api_->FPDFPage_GenerateContent(page_);
  api_->FPDF_ClosePage(page_);
  page_ = nullptr;
}

Result<LoadedPage> doc_page(const Pdfium& api, const EngineDoc& doc, bridge::u32 index) {
  const int count = doc.page_count();
  // A count of zero or less is caught before the cast, which would turn -1 into a huge bound. With
  // 3 pages, index 2 loads and index 3 gives PageMissing.
  if (count <= 0 || index >= static_cast<bridge::u32>(count)) return EngineError::page_missing(index);
  pdfium::FPDF_PAGE page = api.FPDF_LoadPage(doc.document(), static_cast<int>(index));
  if (!page) return engine_error_from_pdfium("pagina " + std::to_string(index) + " kan niet worden geladen");
  return LoadedPage(api, page);
}

Result<LoadedPage> doc_page(const Pdfium& api, EngineDoc& doc, bridge::u32 index) {
  // as_const picks the read-only overload; without it this function would call itself. The page
  // handle then moves to a LoadedPage that knows its owner, and the document counts as changed
  // only once mark_changed is called on that page.
  auto loaded = doc_page(api, std::as_const(doc), index);
  if (!loaded) return loaded.error();
  return LoadedPage(api, std::exchange(loaded.value().page_, nullptr), &doc);
}

}  // namespace folvane::engine
