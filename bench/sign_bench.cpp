// Signing a large document through the core's boundary (ids 57, 5 and 56,
// the key an imported PKCS#12 file), timed against `sha256sum` of the same
// file in the same run: the ratio shows what signing costs beyond reading
// the document once (goal: at most 1.5). A 100 MB document with a classic
// cross-reference table and the same document with a cross-reference
// stream (rewritten before it is signed); peak memory after each.
#include <openssl/pkcs12.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/pki.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "generated_pdf.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kImport = 3, kSign = 5, kFinish = 56, kPrepare = 57;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

Bytes with_xref_stream(const Bytes& pdf) {
  QPDF doc;
  doc.processMemoryFile("in", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFWriter w(doc);
  w.setOutputMemory();
  w.setCompressStreams(false);
  w.setObjectStreamMode(qpdf_o_generate);
  w.write();
  auto buf = w.getBufferSharedPointer();
  return Bytes(buf->getBuffer(), buf->getBuffer() + buf->getSize());
}

Bytes pkcs12_of(const pki::Party& party) {
  PKCS12* p12 = PKCS12_create("bench", "bench", party.key.get(), party.cert.get(), nullptr, 0, 0, 0, 0, 0);
  unsigned char* out = nullptr;
  const int n = i2d_PKCS12(p12, &out);
  Bytes b(out, out + n);
  OPENSSL_free(out);
  PKCS12_free(p12);
  return b;
}

// One signature through the bridge; false when a step fails. Arguments go
// straight into the core's vector, and the signed file is looked at in the
// reply without copying it out.
bool sign_once(const Bytes& pdf, const std::string& id, const Bytes& certificate, std::size_t& signed_size) {
  Reply prepared = core().call(kPrepare, pdf, bridge::List<Bytes>{certificate}, bridge::Opt<bridge::Str>{},
                               bridge::Opt<bridge::Str>{}, bridge::Opt<bridge::Str>{});
  if (prepared.action != 0) return std::fprintf(stderr, "voorbereiden mislukt: %s\n", prepared.text().c_str()), false;
  const auto request = prepared.value<bridge::PdfSignRequest>();
  Reply value = core().call(kSign, bridge::Str(id), request.toSign, request.isEc);
  if (value.action != 0) return std::fprintf(stderr, "sleutel mislukt: %s\n", value.text().c_str()), false;
  Reply finished = core().call(kFinish, request.session, value.value<Bytes>());
  if (finished.action != 0) return std::fprintf(stderr, "afronden mislukt: %s\n", finished.text().c_str()), false;
  signed_size = finished.value<bridge::ByteView>().size;
  return true;
}

void measure(const char* label, const Bytes& pdf, const std::string& id, const Bytes& certificate, const std::string& dir) {
  const std::string file = dir + "/input.pdf";
  pki::write_file(file, pdf);
  double hash = 1e30, sign = 1e30;
  std::size_t signed_size = 0;
  for (int round = 0; round < 3; ++round) {
    auto t = Clock::now();
    if (run_tool("sha256sum '" + file + "' > /dev/null").status != 0) std::fprintf(stderr, "sha256sum mislukt\n");
    hash = std::min(hash, seconds_since(t));
    t = Clock::now();
    if (!sign_once(pdf, id, certificate, signed_size)) return;
    sign = std::min(sign, seconds_since(t));
  }
  std::printf("%-28s %7.1f MB  sign %6.3f s  sha256sum %6.3f s  ratio %5.2f  signed %zu bytes  peak %ld MB\n", label,
              static_cast<double>(pdf.size()) / (1 << 20), sign, hash, sign / hash, signed_size, peak_megabytes());
}

}  // namespace

int main() {
  const std::string dir = scratch_dir();
  // The NSS database the store opens first lives in a throw-away HOME.
  std::filesystem::create_directories(dir + "/home");
  ::setenv("HOME", (dir + "/home").c_str(), 1);

  const pki::Party signer = pki::make_party("RSA", [](pki::CertRecipe& c) {
    c.subject = {pki::cn("Bench Ondertekenaar")};
    c.key_usage = "critical,digitalSignature";
  });
  Reply imported = core().call_async(kImport, CoreHarness::args(pkcs12_of(signer), bridge::Str("bench")));
  if (imported.action != 0) {
    std::fprintf(stderr, "importeren mislukt: %s\n", imported.text().c_str());
    return 1;
  }
  const std::string id = imported.value<bridge::PdfCertificate>().id;

  std::printf("peak before: %ld MB\n", peak_megabytes());
  const Bytes classic = bench::generated_pdf(100);
  measure("100 MB, classic table", classic, id, signer.der, dir);
  const Bytes streamed = with_xref_stream(classic);
  measure("100 MB, xref stream", streamed, id, signer.der, dir);
  return 0;
}
