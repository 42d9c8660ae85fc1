// Opening a signed document until its signature state has settled, against
// drawing its pages once. A 100-page document (a short first page, then 99
// A4 pages of 60 lines) is signed by three people one after the other, each
// over the revision before (openssl cms, certificates of a CA that the
// user's NSS database, made by certutil, trusts). Measured: from the open
// through the bridge until no signature says `checking` (the byte ranges
// and revisions checked, the touched pages of each earlier revision drawn
// and compared with the file's, the signers checked against the database),
// and drawing every page once at 72 dpi with annotations through PDFium in
// this process. Goal: at most 2 × the drawing. Medians of 5 rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_calls.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/tool_run.h"
#include "lock/pdf_updates.h"
#include "pdf_objects.h"

using namespace folvane;
using bench::Clock;
using bench::seconds_since;

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 100;

void run_checked(const std::string& command) {
  const test::ToolResult r = test::run_tool(command);
  if (r.status != 0) throw std::runtime_error(command + ": " + r.output);
}

// Objects 1-5 as the signature fixtures lay out their first page (catalog,
// pages, page, its content, its font), 6-15 left free for the signature
// fields the signers add, then the other pages with their contents.
test::Octets hundred_pages() {
  bench::PdfObjects pdf;
  std::string kids = "3 0 R ";
  for (int p = 1; p < kPages; ++p) kids += std::to_string(16 + 2 * (p - 1)) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  pdf.add(test::page_dict({}));
  pdf.add(test::text_stream("Betaal 100 EUR aan Jan de Vries"));
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int n = 6; n <= 15; ++n) pdf.add("null");
  for (int p = 1; p < kPages; ++p) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(17 + 2 * (p - 1)) +
            " 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    std::string content = "BT /F1 10 Tf 12.5 TL 50 800 Td";
    for (int line = 0; line < 60; ++line) {
      content += " (Regel " + std::to_string(line + 1) + " van pagina " + std::to_string(p + 1) +
                 " noemt klant Jansen en nog wat woorden erachter) '";
    }
    content += " ET";
    pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  const std::string text = pdf.finish();
  return test::Octets(text.begin(), text.end());
}

// A CA that the database in HOME trusts, and three signers it issues.
void make_signers(const fs::path& dir) {
  const std::string d = "'" + dir.string() + "'";
  fs::create_directories(dir / "home" / ".pki" / "nssdb");
  std::ofstream(dir / "signer.ext") << "basicConstraints=critical,CA:FALSE\n"
                                       "keyUsage=critical,digitalSignature,nonRepudiation\n";
  run_checked("cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3 "
              "-subj '/CN=Bench CA' -addext basicConstraints=critical,CA:TRUE "
              "-addext keyUsage=critical,keyCertSign,cRLSign");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    run_checked("cd " + d + " && openssl req -newkey rsa:2048 -nodes -keyout s" + n + ".key -out s" + n +
                ".csr -subj '/CN=Ondertekenaar " + n + "' && openssl x509 -req -in s" + n +
                ".csr -CA ca.pem -CAkey ca.key -set_serial " + std::to_string(100 + i) + " -out s" + n +
                ".pem -days 3 -extfile signer.ext");
  }
  const std::string db = "sql:" + (dir / "home" / ".pki" / "nssdb").string();
  run_checked("certutil -N -d '" + db + "' --empty-password");
  run_checked("certutil -A -d '" + db + "' -n 'Bench CA' -t C,C,C -i '" + (dir / "ca.pem").string() + "'");
}

void write_octets(const fs::path& path, const test::Octets& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

test::Octets signed_thrice(const fs::path& dir) {
  test::Octets pdf = hundred_pages();
  for (int i = 0; i < 3; ++i) {
    pdf = test::with_signature(pdf, i, [&](const test::Octets& covered) {
      const std::string n = std::to_string(i);
      write_octets(dir / "covered.bin", covered);
      run_checked("cd '" + dir.string() + "' && openssl cms -sign -binary -md sha256 -outform DER -nosmimecap "
                  "-in covered.bin -signer s" + n + ".pem -inkey s" + n + ".key -out sig.der");
      return test::read_file((dir / "sig.der").string());
    });
  }
  return pdf;
}

// Every page loaded and drawn at 72 dpi with its annotations onto white, as
// a viewer draws it; seconds.
double draw_every_page(const pdfium::Pdfium& api, const test::Octets& pdf) {
  const auto t = Clock::now();
  pdfium::FPDF_DOCUMENT doc = api.FPDF_LoadMemDocument64(pdf.data(), pdf.size(), nullptr);
  if (!doc) throw std::runtime_error("PDFium cannot load the file");
  const int count = api.FPDF_GetPageCount(doc);
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGE page = api.FPDF_LoadPage(doc, i);
    const int w = static_cast<int>(api.FPDF_GetPageWidthF(page) + 0.5f);
    const int h = static_cast<int>(api.FPDF_GetPageHeightF(page) + 0.5f);
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    pdfium::FPDF_BITMAP bitmap = api.FPDFBitmap_CreateEx(w, h, pdfium::FPDFBitmap_BGRA, pixels.data(), w * 4);
    api.FPDFBitmap_FillRect(bitmap, 0, 0, w, h, 0xFFFFFFFFul);
    api.FPDF_RenderPageBitmap(bitmap, page, 0, 0, w, h, 0, pdfium::FPDF_ANNOT);
    api.FPDFBitmap_Destroy(bitmap);
    api.FPDF_ClosePage(page);
  }
  api.FPDF_CloseDocument(doc);
  return seconds_since(t);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool settled(const bridge::PdfSignatureState& state) {
  return std::none_of(state.signatures.begin(), state.signatures.end(), [](const bridge::PdfSignatureInfo& s) {
    return s.trust == bridge::PdfSignerTrust::checking;
  });
}

}  // namespace

int main() try {
  const fs::path dir = test::scratch_path("signature-drawn-bench");
  fs::remove_all(dir);
  fs::create_directories(dir);
  make_signers(dir);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  const test::Octets pdf = signed_thrice(dir);
  const std::string path = (dir / "drie-ondertekenaars.pdf").string();
  write_octets(path, pdf);

  bench::call_ok(25, test::CoreHarness::args(bridge::Opt<bridge::Str>{}));
  const int rounds = 5;
  std::vector<double> open_times, draw_times;
  bridge::PdfSignatureState last;
  for (int round = 0; round < rounds + 1; ++round) {
    const auto t = Clock::now();
    const bridge::u32 handle = bench::open(pdf);
    for (;;) {
      last = test::core().call_sync(58, test::CoreHarness::args(handle)).value<bridge::PdfSignatureState>();
      if (settled(last)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double open_s = seconds_since(t);
    test::core().call_sync(15, test::CoreHarness::args(handle));
    // PDFium in this process while the engine has nothing to do.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double draw_s = 0;
    {
      const pdfium::Pdfium& api = test::pdfium_api();  // bound before its lock is taken
      std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
      draw_s = draw_every_page(api, pdf);
    }
    if (round == 0) continue;  // warm-up
    open_times.push_back(open_s);
    draw_times.push_back(draw_s);
  }
  std::printf("100 pages signed by three people, one after the other (%.1f MB)\n", pdf.size() / 1e6);
  for (std::size_t i = 0; i < last.signatures.size(); ++i) {
    std::printf("  signature %zu: %s, signer %s\n", i + 1, last.signatures[i].verified ? "holds" : "does not hold",
                last.signatures[i].trusted ? "confirmed" : "not confirmed");
  }
  const double open_s = median(open_times), draw_s = median(draw_times);
  std::printf("  open until the signature state settled %8.2f ms\n", open_s * 1e3);
  std::printf("  every page drawn once at 72 dpi       %8.2f ms\n", draw_s * 1e3);
  std::printf("  ratio %.2f (goal <= 2)\n", open_s / draw_s);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}
