/*
 * Loads the PDFium library at run time and reads back what it reports of the widgets on one page.
 * Api::get fills a table of function pointers on first use and initialises the library;
 * pdfium_widgets then opens document, form environment and page in that order and releases them in
 * reverse. A document that does not load gives an empty list, while a missing library or export
 * throws.
 */
#include "edit/pdfium_form_report.h"

#include <dlfcn.h>

#include <stdexcept>

#include "util/utf16le_text.h"

namespace folvane::forms {
namespace {

// PDFium writes through a pointer to this, so the order of the four floats must stay that of its
// FS_RECTF.
struct Rect {
  float left, top, right, bottom;
};

// These signatures are written out by hand and bind casts to them unchecked: a wrong one still
// builds and fails only when called.
struct Api {
  void (*init)();
  void* (*load)(const void*, int, const char*);
  void (*close)(void*);
  void* (*init_form)(void*, void*);
  void (*exit_form)(void*);
  void* (*load_page)(void*, int);
  void (*close_page)(void*);
  int (*annot_count)(void*);
  void* (*annot)(void*, int);
  void (*close_annot)(void*);
  int (*subtype)(void*);
  unsigned long (*field_name)(void*, void*, unsigned short*, unsigned long);
  int (*field_type)(void*, void*);
  int (*is_checked)(void*, void*);
  unsigned long (*field_value)(void*, void*, unsigned short*, unsigned long);
  int (*get_rect)(void*, Rect*);
  void (*after_load_page)(void*, void*);
  void (*before_close_page)(void*, void*);

  static const Api& get() {
    // The static is set once, even with several threads calling. If the lambda throws, it stays
    // unset and the next call tries again.
    static const Api* api = [] {
      void* h = dlopen(FOLVANE_DIST_DIR "/libpdfium.so", RTLD_NOW | RTLD_LOCAL);
      if (!h) throw std::runtime_error(dlerror());
      auto* a = new Api;
      bind(h, "FPDF_InitLibrary", a->init);
      bind(h, "FPDF_LoadMemDocument", a->load);
      bind(h, "FPDF_CloseDocument", a->close);
      bind(h, "FPDFDOC_InitFormFillEnvironment", a->init_form);
      bind(h, "FPDFDOC_ExitFormFillEnvironment", a->exit_form);
      bind(h, "FPDF_LoadPage", a->load_page);
      bind(h, "FPDF_ClosePage", a->close_page);
      bind(h, "FPDFPage_GetAnnotCount", a->annot_count);
      bind(h, "FPDFPage_GetAnnot", a->annot);
      bind(h, "FPDFPage_CloseAnnot", a->close_annot);
      bind(h, "FPDFAnnot_GetSubtype", a->subtype);
      bind(h, "FPDFAnnot_GetFormFieldName", a->field_name);
      bind(h, "FPDFAnnot_GetFormFieldType", a->field_type);
      bind(h, "FPDFAnnot_IsChecked", a->is_checked);
      bind(h, "FPDFAnnot_GetFormFieldValue", a->field_value);
      bind(h, "FPDFAnnot_GetRect", a->get_rect);
      bind(h, "FORM_OnAfterLoadPage", a->after_load_page);
      bind(h, "FORM_OnBeforeClosePage", a->before_close_page);
      a->init();
      return a;
    }();
    return *api;
  }

  template <class F>
  static void bind(void* h, const char* name, F& fn) {
    void* s = dlsym(h, name);
    if (!s) throw std::runtime_error(std::string("PDFium export missing: ") + name);
    fn = reinterpret_cast<F>(s);
  }
};

template <class Get>
std::string wide_text(Get get) {
  // The first call only asks for the length in bytes, terminator included. "Jan" takes 8 bytes, so
  // the buffer gets 5 units; the extra one keeps it from being empty when the length is 0.
  const unsigned long bytes = get(nullptr, 0);
  std::vector<unsigned short> buf(bytes / 2 + 1);
  get(buf.data(), bytes);
  return util::pdfium_text_to_utf8(buf.data(), bytes);
}

}  // namespace

std::vector<PdfiumWidget> pdfium_widgets(const bridge::Bytes& pdf, int page_index) {
  const Api& a = Api::get();
  std::vector<PdfiumWidget> out;
  // PDFium reads from these bytes for as long as the document is open, so pdf must outlive the
  // close below.
  void* doc = a.load(pdf.data(), static_cast<int>(pdf.size()), nullptr);
  if (!doc) return out;
  // Stands in for PDFium's form-fill info: a version followed by callbacks, here all null. PDFium
  // keeps the pointer, so it must live until exit_form.
  struct {
    int version = 2;
    void* rest[64] = {};
  } info;
  void* form = a.init_form(doc, &info);
  void* page = a.load_page(doc, page_index);
  // The widgets' states are read through the form's view of the page.
  if (page && form) a.after_load_page(page, form);
  for (int i = 0; page && i < a.annot_count(page); ++i) {
    void* annot = a.annot(page, i);
    if (a.subtype(annot) == 20) {  // a widget
      PdfiumWidget w;
      w.name = wide_text([&](unsigned short* b, unsigned long n) { return a.field_name(form, annot, b, n); });
      w.value = wide_text([&](unsigned short* b, unsigned long n) { return a.field_value(form, annot, b, n); });
      w.type = a.field_type(form, annot);
      w.checked = a.is_checked(form, annot) != 0;
      Rect r{};
      a.get_rect(annot, &r);
      w.left = r.left, w.bottom = r.bottom, w.right = r.right, w.top = r.top;
      out.push_back(w);
    }
    a.close_annot(annot);
  }
  // The form is told while the page is still open, and the form environment goes before its
  // document.
  if (page && form) a.before_close_page(page, form);
  if (page) a.close_page(page);
  if (form) a.exit_form(form);
  a.close(doc);
  return out;
}

}  // namespace folvane::forms
