/*
 * Loads PDFium at run time and reads a PDF's lock and signatures through it into plain values. The
 * first report loads the library, binds its functions and initialises it; later reports share that
 * one table. Each report opens the document from memory, copies out what it needs and closes it,
 * so the result holds no PDFium handles.
 */
#include "pdfium_report.h"

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "util/utf8_codec.h"

namespace folvane::test {
namespace {

using Doc = void*;
using Sig = void*;

// The few PDFium entry points this needs, bound from the program folder's
// libpdfium.so.
struct Pdfium {
  void (*init)();
  Doc (*load)(const void*, int, const char*);
  void (*close)(Doc);
  int (*revision)(Doc);
  unsigned long (*permissions)(Doc);
  int (*count)(Doc);
  Sig (*signature)(Doc, int);
  unsigned long (*contents)(Sig, void*, unsigned long);
  unsigned long (*reason)(Sig, void*, unsigned long);
  unsigned long (*time)(Sig, char*, unsigned long);
  unsigned long (*byte_range)(Sig, int*, unsigned long);
  unsigned long (*sub_filter)(Sig, char*, unsigned long);

  static const Pdfium& get() {
    // Set up once, on first use, and kept until the process ends. If loading or binding throws,
    // the static stays unset and the next call tries again.
    static const Pdfium* p = [] {
      void* h = dlopen(FOLVANE_DIST_DIR "/libpdfium.so", RTLD_NOW | RTLD_LOCAL);
      if (!h) throw std::runtime_error(std::string("libpdfium.so: ") + dlerror());
      auto* f = new Pdfium;
      bind(h, "FPDF_InitLibrary", f->init);
      bind(h, "FPDF_LoadMemDocument", f->load);
      bind(h, "FPDF_CloseDocument", f->close);
      bind(h, "FPDF_GetSecurityHandlerRevision", f->revision);
      bind(h, "FPDF_GetDocPermissions", f->permissions);
      bind(h, "FPDF_GetSignatureCount", f->count);
      bind(h, "FPDF_GetSignatureObject", f->signature);
      bind(h, "FPDFSignatureObj_GetContents", f->contents);
      bind(h, "FPDFSignatureObj_GetReason", f->reason);
      bind(h, "FPDFSignatureObj_GetTime", f->time);
      bind(h, "FPDFSignatureObj_GetByteRange", f->byte_range);
      bind(h, "FPDFSignatureObj_GetSubFilter", f->sub_filter);
      f->init();
      return f;
    }();
    return *p;
  }

  // The cast takes its type from the member and nothing compares it with the library, so the
  // member's signature must match PDFium's declaration exactly.
  template <class F>
  static void bind(void* h, const char* name, F& fn) {
    void* s = dlsym(h, name);
    if (!s) throw std::runtime_error(std::string("PDFium export missing: ") + name);
    fn = reinterpret_cast<F>(s);
  }
};

// Calls get twice: with no buffer to learn the length in octets, then to fill a buffer of that
// size. A length of 0 skips the second call and gives an empty result.
template <class T, class Get>
std::vector<T> read_buffer(Get get) {
  const unsigned long n = get(nullptr, 0);
  std::vector<T> buf(n / sizeof(T));
  if (n != 0) get(buf.data(), n);
  return buf;
}

// UTF-16LE with its terminating NUL, as PDFium hands it out.
std::string utf8_of_utf16le(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Stepping by two drops an odd octet at the end. The terminating NUL is converted like any other
  // character, and the caller removes it.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t u = bytes[i] | (bytes[i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
      // Joins a surrogate pair: D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hex.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    util::append_utf8(out, u);
  }
  return out;
}

}  // namespace

PdfiumReport pdfium_report(const std::vector<std::uint8_t>& pdf) {
  const Pdfium& f = Pdfium::get();
  PdfiumReport r;
  // PDFium reads from the caller's octets for as long as the document is open, so pdf must stay
  // unchanged until the close below. No password is given, so a file that needs one comes back
  // with opened false.
  Doc doc = f.load(pdf.data(), static_cast<int>(pdf.size()), nullptr);
  if (!doc) return r;
  r.opened = true;
  // PDFium gives -1 for a file without encryption, the same as the field's default, so only opened
  // tells that apart from a file that failed to load.
  r.revision = f.revision(doc);
  r.permissions = f.permissions(doc);
  r.signature_count = f.count(doc);
  for (int i = 0; i < r.signature_count; ++i) {
    Sig s = f.signature(doc, i);
    lock::RawSignature raw;
    raw.contents = read_buffer<std::uint8_t>([&](void* b, unsigned long n) { return f.contents(s, b, n); });
    const auto time = read_buffer<char>([&](void* b, unsigned long n) { return f.time(s, static_cast<char*>(b), n); });
    // The texts without their terminating NUL, as the engine keeps them.
    raw.time.assign(time.begin(), time.end());
    if (!raw.time.empty() && raw.time.back() == '\0') raw.time.pop_back();
    const auto sub = read_buffer<char>([&](void* b, unsigned long n) { return f.sub_filter(s, static_cast<char*>(b), n); });
    // Cuts at the first NUL, or keeps the whole text when there is none.
    raw.sub_filter.assign(sub.begin(), std::find(sub.begin(), sub.end(), '\0'));
    raw.reason = utf8_of_utf16le(read_buffer<std::uint8_t>([&](void* b, unsigned long n) { return f.reason(s, b, n); }));
    while (!raw.reason.empty() && raw.reason.back() == '\0') raw.reason.pop_back();
    // Does not go through read_buffer, because this call counts integers, not octets. The range
    // stays empty unless the second call gives the same count as the first.
    const unsigned long numbers = f.byte_range(s, nullptr, 0);
    std::vector<int> range(numbers);
    if (numbers != 0 && f.byte_range(s, range.data(), numbers) == numbers) {
      raw.byte_range.assign(range.begin(), range.end());
    }
    r.signatures.push_back(std::move(raw));
  }
  f.close(doc);
  return r;
}

}  // namespace folvane::test
