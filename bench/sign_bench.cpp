// Signing a large document through the core's boundary (ids 57, 5 and 56,
// the key an imported PKCS#12 file), timed against `sha256sum` of the same
// file in the same run: prepare + finish divided by sha256sum shows what
// signing costs beyond reading the document once (goal: at most 1.5). A
// 100 MB document with a classic cross-reference table and the same document
// with object streams and a cross-reference stream (both appended to); the
// best of five rounds, the load of the machine and peak memory after each.
// Runs as it is: no tuning of the C library or the kernel is asked.
#include <openssl/pkcs12.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

struct Timing {
  double prepare = 0;
  double finish = 0;
  std::size_t signed_size = 0;
};

// One signature through the bridge, prepare and finish timed apart from the
// key's signature (which does not depend on the document); nothing when a
// step fails. Arguments go straight into the core's vector, and the signed
// file is looked at in the reply without copying it out.
std::optional<Timing> sign_once(const Bytes& pdf, const std::string& id, const Bytes& certificate) {
  Timing timing;
  auto t = Clock::now();
  Reply prepared = core().call(kPrepare, pdf, bridge::List<Bytes>{certificate}, bridge::Opt<bridge::Str>{},
                               bridge::Opt<bridge::Str>{}, bridge::Opt<bridge::Str>{});
  timing.prepare = seconds_since(t);
  if (prepared.action != 0) return std::fprintf(stderr, "voorbereiden mislukt: %s\n", prepared.text().c_str()), std::nullopt;
  const auto request = prepared.value<bridge::PdfSignRequest>();
  Reply value = core().call(kSign, bridge::Str(id), request.toSign, request.isEc);
  if (value.action != 0) return std::fprintf(stderr, "sleutel mislukt: %s\n", value.text().c_str()), std::nullopt;
  const Bytes signature = value.value<Bytes>();
  t = Clock::now();
  Reply finished = core().call(kFinish, request.session, signature);
  timing.finish = seconds_since(t);
  if (finished.action != 0) return std::fprintf(stderr, "afronden mislukt: %s\n", finished.text().c_str()), std::nullopt;
  timing.signed_size = finished.value<bridge::ByteView>().size;
  return timing;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void measure(const char* label, const Bytes& pdf, const std::string& id, const Bytes& certificate, const std::string& dir) {
  const std::string file = dir + "/input.pdf";
  pki::write_file(file, pdf);
  double hash = 1e30, prepare = 1e30, finish = 1e30, both = 1e30;
  std::size_t signed_size = 0;
  for (int round = 0; round < 5; ++round) {
    auto t = Clock::now();
    if (run_tool("sha256sum '" + file + "' > /dev/null").status != 0) std::fprintf(stderr, "sha256sum mislukt\n");
    hash = std::min(hash, seconds_since(t));
    const auto timing = sign_once(pdf, id, certificate);
    if (!timing) return;
    prepare = std::min(prepare, timing->prepare);
    finish = std::min(finish, timing->finish);
    both = std::min(both, timing->prepare + timing->finish);
    signed_size = timing->signed_size;
  }
  std::printf("%-30s %6.1f MB  prepare %6.3f s  finish %6.3f s  sha256sum %6.3f s  (prepare + finish) / sha256sum %5.2f "
              "(goal <= 1.50)  signed %zu bytes  peak %ld MB  load %s\n",
              label, static_cast<double>(pdf.size()) / (1 << 20), prepare, finish, hash, both / hash, signed_size,
              peak_megabytes(), load_average().c_str());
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
  measure("100 MB, object streams", streamed, id, signer.der, dir);
  return 0;
}
