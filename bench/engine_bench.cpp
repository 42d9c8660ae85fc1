// The engine's cost over PDFium itself: a page render through the bridge
// against a direct PDFium render of the same page (512, 1024 and 2048 px
// wide; the bridge's reply is the buffer PDFium drew into), and opening a
// generated 1000-page document through the bridge against a direct PDFium
// load of it. Targets: render ratio (medians over alternating rounds) at most
// 1.05, open ratio at most 1.2. Then the open of an 8 MB signed file whose
// 2,000 signature fields share one signature value against the open of a
// one-signature file of its size (goal: at most 1.5 times as long).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/pdf_builder.h"
#include "harness/core_harness.h"
#include "pdf_objects.h"

using namespace folvane;
using namespace folvane::test;
using Clock = std::chrono::steady_clock;

namespace {

// The few PDFium functions the direct baseline calls, declared as PDFium does.
struct Direct {
  void* (*LoadMemDocument64)(const void*, size_t, const char*);
  void (*CloseDocument)(void*);
  int (*GetPageCount)(void*);
  int (*GetPageSizeByIndexF)(void*, int, float*);
  void* (*LoadPage)(void*, int);
  void (*ClosePage)(void*);
  void* (*BitmapCreateEx)(int, int, int, void*, int);
  int (*BitmapFillRect)(void*, int, int, int, int, unsigned long);
  void (*BitmapDestroy)(void*);
  void (*RenderPageBitmap)(void*, void*, int, int, int, int, int, int);

  // The same library the core loaded (one dlopen handle), already initialised.
  Direct() {
    void* lib = dlopen(FOLVANE_DIST_DIR "/libpdfium.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error(dlerror());
    bind(lib, LoadMemDocument64, "FPDF_LoadMemDocument64");
    bind(lib, CloseDocument, "FPDF_CloseDocument");
    bind(lib, GetPageCount, "FPDF_GetPageCount");
    bind(lib, GetPageSizeByIndexF, "FPDF_GetPageSizeByIndexF");
    bind(lib, LoadPage, "FPDF_LoadPage");
    bind(lib, ClosePage, "FPDF_ClosePage");
    bind(lib, BitmapCreateEx, "FPDFBitmap_CreateEx");
    bind(lib, BitmapFillRect, "FPDFBitmap_FillRect");
    bind(lib, BitmapDestroy, "FPDFBitmap_Destroy");
    bind(lib, RenderPageBitmap, "FPDF_RenderPageBitmap");
  }
  template <class F>
  static void bind(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) throw std::runtime_error(std::string("missing ") + name);
  }
};

// A runtime that leaves each reply where the core put it, as the
// application's does (an external byte array), and releases it once read.
struct HeldReply {
  std::mutex mu;
  std::condition_variable cv;
  bool ready = false;
  FolvanePostedBytes message{};
};

HeldReply& held() {
  static HeldReply* h = new HeldReply;
  return *h;
}

bool hold_reply(std::int64_t, FolvanePostedBytes* message) {
  {
    std::lock_guard<std::mutex> lock(held().mu);
    held().message = *message;
    held().ready = true;
  }
  held().cv.notify_one();
  return true;
}

// One call at a time: dispatches, waits for the reply and hands its frame
// to `read` before releasing it.
template <class Read>
void call(int id, const bridge::Bytes& args, Read&& read) {
  auto& c = core();
  const auto n = static_cast<std::int32_t>(args.size());
  std::uint8_t* v = c.vec_new(n);
  std::memcpy(v, args.data(), args.size());
  c.dispatch_async_raw(id, 1, v, n, n);
  std::unique_lock<std::mutex> lock(held().mu);
  held().cv.wait(lock, [] { return held().ready; });
  held().ready = false;
  const FolvanePostedBytes m = held().message;
  lock.unlock();
  read(m.data, static_cast<std::size_t>(m.length));
  m.release(nullptr, m.owner);
}

template <class T>
T call_value(int id, const bridge::Bytes& args) {
  T out{};
  call(id, args, [&](const std::uint8_t* frame, std::size_t length) {
    if (length == 0 || frame[0] != 0) {
      throw std::runtime_error("call " + std::to_string(id) + ": " +
                               (length > 1 ? bridge::decode<std::string>(frame + 1, length - 1) : std::string("?")));
    }
    out = bridge::decode<T>(frame + 1, length - 1);
  });
  return out;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A dense page: 60 lines of text over a grid of filled and stroked shapes.
bridge::Bytes busy_page() {
  std::string content;
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 30; ++j) {
      char shape[160];
      std::snprintf(shape, sizeof shape, "%.2f %.2f %.2f rg %d %d 12 18 re f %d %d m %d %d l S\n", (i % 7) / 7.0,
                    (j % 5) / 5.0, 0.6, 20 + i * 14, 30 + j * 24, 20 + i * 14, 30 + j * 24, 32 + i * 14, 48 + j * 24);
      content += shape;
    }
  }
  content += "0 g BT /F1 10 Tf 12 TL 40 760 Td\n";
  for (int line = 0; line < 60; ++line) {
    content += "(Regel " + std::to_string(line) +
               ": de snelle bruine vos springt over de luie hond, 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ) '\n";
  }
  content += "ET\n";
  PdfBuilder b;
  b.page({content});
  return b.build();
}

bridge::Bytes thousand_pages() {
  PdfBuilder b;
  for (int i = 0; i < 1000; ++i) {
    b.page({"BT /F1 24 Tf 72 700 Td (Pagina " + std::to_string(i + 1) + ") Tj ET", i % 2 ? "[0 0 595 842]" : "[0 0 612 792]"});
  }
  return b.build();
}

bridge::Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bridge::Bytes(std::istreambuf_iterator<char>(in), {});
}

void run_checked(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// A one-page file of about 8 MB (mostly an unused stream) with `fields`
// signature fields that share one signature value, which `openssl cms`
// signs over the whole file with a key made in `dir`. Its path.
std::string signed_file(int fields, const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir / "key.pem")) {
    run_checked("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Bench -days 2 -keyout '" +
                (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' 2>/dev/null");
  }
  std::string refs;
  for (int i = 0; i < fields; ++i) refs += std::to_string(6 + i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /SigFlags 3 >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" + refs + "] >>",
      "<< /Length 8000000 >>\nstream\n" + std::string(8000000, 'x') + "\nendstream",
      "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange "
      "[0 0000000000 0000000000 0000000000] /Contents <" + std::string(8192, '0') + "> >>",
  };
  for (int i = 0; i < fields; ++i) {
    bodies.push_back("<< /Type /Annot /Subtype /Widget /FT /Sig /T (H" + std::to_string(i) +
                     ") /V 5 0 R /F 132 /Rect [0 0 0 0] /P 3 0 R >>");
  }
  bench::PdfObjects objects;
  for (const std::string& body : bodies) objects.add(body);
  std::string pdf = objects.finish();
  const std::size_t a = pdf.find("/Contents <") + 10, c = a + 8194;
  std::string range = "[0 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(pdf.size() - c);
  range.resize(35, ' ');
  pdf.replace(pdf.find("[0 0000000000"), 36, range + "]");
  std::ofstream(dir / "covered.bin", std::ios::binary) << pdf.substr(0, a) << pdf.substr(c);
  run_checked("openssl cms -sign -binary -md sha256 -outform DER -nosmimecap -in '" + (dir / "covered.bin").string() +
              "' -signer '" + (dir / "cert.pem").string() + "' -inkey '" + (dir / "key.pem").string() + "' -out '" +
              (dir / "sig.der").string() + "'");
  const bridge::Bytes container = read_file((dir / "sig.der").string());
  static const char* hex = "0123456789ABCDEF";
  for (std::size_t k = 0; k < container.size(); ++k) {
    pdf[a + 1 + 2 * k] = hex[container[k] >> 4];
    pdf[a + 2 + 2 * k] = hex[container[k] & 15];
  }
  const std::filesystem::path path = dir / ("signed-" + std::to_string(fields) + ".pdf");
  std::ofstream(path, std::ios::binary) << pdf;
  return path.string();
}

// The open of the 8 MB signed files, `rounds` times each after one warm-up.
void signed_opens(CoreHarness& c, int rounds) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("folvane-engine-bench-signed-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string one = signed_file(1, dir), many = signed_file(2000, dir);
  std::vector<double> one_times, many_times;
  for (int i = 0; i <= rounds; ++i) {
    for (const auto& [file, times] : {std::pair{one, &one_times}, std::pair{many, &many_times}}) {
      const auto t = Clock::now();
      const auto info = call_value<bridge::PdfDocumentInfo>(34, CoreHarness::args(file, bridge::Opt<bridge::Str>{}));
      const double s = seconds(t);
      c.call_sync(15, CoreHarness::args(info.handle));
      if (i > 0) times->push_back(s);
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("open of an 8 MB signed file, median of %d\n", rounds);
  std::printf("  one signature field %8.2f ms   2000 fields sharing one signature %8.2f ms   ratio %.2f (goal <= 1.5)\n",
              median(one_times) * 1e3, median(many_times) * 1e3, median(many_times) / median(one_times));
  // On a busy machine the fastest round is the one least held up by others.
  const double one_min = *std::min_element(one_times.begin(), one_times.end());
  const double many_min = *std::min_element(many_times.begin(), many_times.end());
  std::printf("  fastest rounds:     %8.2f ms                                     %8.2f ms   ratio %.2f\n",
              one_min * 1e3, many_min * 1e3, many_min / one_min);
}

}  // namespace

// With the argument "signed" (and optionally a round count) only the signed
// files are opened, for profiling that open alone.
int main(int argc, char** argv) try {
  auto& c = core();
  c.store_post_function(&hold_reply);
  call_value<bridge::Unit>(25, CoreHarness::args(bridge::Opt<bridge::Str>{}));
  if (argc > 1 && std::string(argv[1]) == "signed") {
    signed_opens(c, argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    return 0;
  }
  Direct pdfium;

  // ---- render ----
  const bridge::Bytes page = busy_page();
  const auto doc = call_value<bridge::PdfDocumentInfo>(33, CoreHarness::args(page, bridge::Opt<bridge::Str>{})).handle;
  void* direct_doc = pdfium.LoadMemDocument64(page.data(), page.size(), nullptr);
  const int rounds = 15;
  // Renders are the noisier figure on a busy machine: more rounds.
  const int render_rounds = 41;
  // The engine thread draws each page image into a reply buffer of its own;
  // the first few at a size touch fresh pages. Warm-up rounds do that once,
  // as a running program has long done.
  const int warm_up = static_cast<int>(std::thread::hardware_concurrency()) + 1;
  std::printf("render of one busy page, median of %d alternating rounds after %d warm-up rounds (bridge: "
              "pdf_render_page round trip, reply read in place; direct: load page, bitmap, fill, render)\n",
              render_rounds, warm_up);
  for (int width : {512, 1024, 2048}) {
    const int height = width * 792 / 612;
    std::vector<double> bridge_times, direct_times;
    for (int i = 0; i < warm_up + render_rounds; ++i) {
      const bridge::Bytes args =
          CoreHarness::args(doc, 0u, static_cast<bridge::u32>(width), static_cast<bridge::u32>(height));
      const auto through_bridge = [&] {
        const auto t = Clock::now();
        bridge::u32 got_width = 0;
        call(42, args, [&](const std::uint8_t* frame, std::size_t length) {
          if (length > 5 && frame[0] == 0) std::memcpy(&got_width, frame + 1, 4);
        });
        if (got_width != static_cast<bridge::u32>(width)) throw std::runtime_error("render failed");
        return seconds(t);
      };
      const auto direct = [&] {
        const auto t = Clock::now();
        void* p = pdfium.LoadPage(direct_doc, 0);
        void* bitmap = pdfium.BitmapCreateEx(width, height, 4, nullptr, 0);
        pdfium.BitmapFillRect(bitmap, 0, 0, width, height, 0xFFFFFFFFul);
        pdfium.RenderPageBitmap(bitmap, p, 0, 0, width, height, 0, 0x01 | 0x10);
        pdfium.BitmapDestroy(bitmap);
        pdfium.ClosePage(p);
        return seconds(t);
      };
      // Alternating which goes first, so that neither always runs on caches
      // the other has just warmed.
      double bridge_s = 0, direct_s = 0;
      if (i % 2 == 0) {
        bridge_s = through_bridge();
        direct_s = direct();
      } else {
        direct_s = direct();
        bridge_s = through_bridge();
      }
      if (i < warm_up) continue;
      bridge_times.push_back(bridge_s);
      direct_times.push_back(direct_s);
    }
    const double b = median(bridge_times), d = median(direct_times);
    std::printf("  %4d px: bridge %8.2f ms   direct %8.2f ms   ratio %.3f (target <= 1.05)\n", width, b * 1e3,
                d * 1e3, b / d);
  }
  pdfium.CloseDocument(direct_doc);
  c.call_sync(15, CoreHarness::args(doc));

  // ---- open ----
  const bridge::Bytes big = thousand_pages();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("folvane-engine-bench-" + std::to_string(::getpid()) + ".pdf"))
                               .string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(big.data()),
                                               static_cast<std::streamsize>(big.size()));
  std::vector<double> bridge_times, direct_times, load_only_times;
  for (int i = 0; i < rounds + 1; ++i) {
    const bridge::Bytes args = CoreHarness::args(path, bridge::Opt<bridge::Str>{});
    auto t = Clock::now();
    const auto info = call_value<bridge::PdfDocumentInfo>(34, args);
    const double bridge_s = seconds(t);
    c.call_sync(15, CoreHarness::args(info.handle));

    t = Clock::now();
    const bridge::Bytes bytes = read_file(path);
    void* d = pdfium.LoadMemDocument64(bytes.data(), bytes.size(), nullptr);
    const double load_only_s = seconds(t);
    const int n = pdfium.GetPageCount(d);
    float size[2];
    for (int k = 0; k < n; ++k) pdfium.GetPageSizeByIndexF(d, k, size);
    const double direct_s = seconds(t);
    pdfium.CloseDocument(d);
    if (i == 0) continue;
    bridge_times.push_back(bridge_s);
    direct_times.push_back(direct_s);
    load_only_times.push_back(load_only_s);
  }
  std::filesystem::remove(path);
  const double b = median(bridge_times), d = median(direct_times);
  std::printf("open of a 1000-page file (%zu bytes), median of %d\n", big.size(), rounds);
  std::printf("  bridge pdf_open_file %8.2f ms   direct read + load + page sizes %8.2f ms   ratio %.3f (target <= 1.2)\n",
              b * 1e3, d * 1e3, b / d);
  std::printf("  (direct read + load alone, without the page sizes every open reports: %.2f ms)\n",
              median(load_only_times) * 1e3);


  signed_opens(c, 3);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "engine_bench: %s\n", e.what());
  return 1;
}
