// Signing a large document through the core's boundary (ids 57, 5 and 56,
// the key an imported PKCS#12 file), timed against `sha256sum` of the same
// file in the same run: what signing costs beyond reading the document once
// (goal: at most 1.5 x sha256sum). A 100 MB document with a classic
// cross-reference table and the same document with object streams and a
// cross-reference stream (both appended to).
//
// A round is what a client that signs does: it reads the file into the
// core's argument vector, prepares (57), has the key sign (5, timed apart:
// it does not depend on the document) and finishes (56), taking the signed
// file as the core posts it. Two figures per document:
// - the first round in a fresh process (this program started again for one
//   signature), where every block the document passes through is new to the
//   process: the median of three such processes, with their range;
// - the best of five rounds in one process, where the blocks are warm.
// Both are divided by the best sha256sum of the run (the smallest divisor,
// so the larger ratio). The load of the machine and peak memory are printed
// beside them. Runs as it is: no tuning of the C library or the kernel.
#include <fcntl.h>
#include <openssl/pkcs12.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
constexpr int kWarmRounds = 5, kFreshProcesses = 3;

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

Bytes read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encodes the arguments into a core vector of exactly their size.
template <class... A>
std::pair<std::uint8_t*, std::int32_t> vector_of(const A&... a) {
  SizeCounter counter;
  bridge::write_args(counter, a...);
  const auto n = static_cast<std::int32_t>(counter.size());
  std::uint8_t* v = core().vec_new(n);
  FillWriter w(v, counter.size());
  bridge::write_args(w, a...);
  return {v, n};
}

// The arguments of a preparation with the document read from `file` straight
// into the core's vector, as a client reads a file it sends; nothing when
// the file cannot be read.
std::optional<std::pair<std::uint8_t*, std::int32_t>> prepare_vector(const std::string& file, const bridge::List<Bytes>& chain) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  const bridge::Opt<bridge::Str> none;
  SizeCounter counter;
  bridge::write_args(counter, bridge::ByteView{nullptr, size}, chain, none, none, none);
  const auto n = static_cast<std::int32_t>(counter.size());
  std::uint8_t* v = core().vec_new(n);
  const auto count = static_cast<std::int32_t>(size);
  std::memcpy(v, &count, 4);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, v + 4 + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (done != size) {
    core().vec_free(v, n);
    return std::nullopt;
  }
  FillWriter rest(v + 4 + size, counter.size() - 4 - size);
  bridge::write_args(rest, chain, none, none, none);
  return std::make_pair(v, n);
}

struct Timing {
  double prepare = 0;  // reading the file into the vector and id 57
  double key = 0;      // id 5
  double finish = 0;   // id 56, up to the posted signed file
  std::size_t signed_size = 0;
  double document() const { return prepare + finish; }
};

// One signature of the file through the bridge; nothing when a step fails.
// The signed file is looked at in the posted reply, as the program's
// runtime hands it over, and released after the clock has stopped.
std::optional<Timing> sign_once(const std::string& file, const std::string& id, const Bytes& certificate) {
  Timing timing;
  const bridge::List<Bytes> chain{certificate};
  auto t = Clock::now();
  const auto arguments = prepare_vector(file, chain);
  if (!arguments) return std::fprintf(stderr, "bestand niet gelezen: %s\n", file.c_str()), std::nullopt;
  PostedReply prepared = core().call_posted(kPrepare, arguments->first, arguments->second, arguments->second);
  timing.prepare = seconds_since(t);
  if (prepared.action() != 0) return std::fprintf(stderr, "voorbereiden mislukt: %s\n", prepared.text().c_str()), std::nullopt;
  const auto request = prepared.value<bridge::PdfSignRequest>();
  t = Clock::now();
  Reply value = core().call(kSign, bridge::Str(id), request.toSign, request.isEc);
  timing.key = seconds_since(t);
  if (value.action != 0) return std::fprintf(stderr, "sleutel mislukt: %s\n", value.text().c_str()), std::nullopt;
  const Bytes signature = value.value<Bytes>();
  t = Clock::now();
  const auto [v, n] = vector_of(request.session, signature);
  PostedReply finished = core().call_posted(kFinish, v, n, n);
  timing.finish = seconds_since(t);
  if (finished.action() != 0) return std::fprintf(stderr, "afronden mislukt: %s\n", finished.text().c_str()), std::nullopt;
  timing.signed_size = finished.value<bridge::ByteView>().size;
  return timing;
}

std::string import_key(const Bytes& pkcs12) {
  Reply imported = core().call_async(kImport, CoreHarness::args(pkcs12, bridge::Str("bench")));
  if (imported.action != 0) {
    std::fprintf(stderr, "importeren mislukt: %s\n", imported.text().c_str());
    std::exit(1);
  }
  return imported.value<bridge::PdfCertificate>().id;
}

// The child's part: one signature in this fresh process, its figures on one
// line for the parent.
int first_round(const std::string& file, const std::string& pkcs12, const std::string& certificate) {
  const std::string id = import_key(read_whole(pkcs12));
  const auto timing = sign_once(file, id, read_whole(certificate));
  if (!timing) return 1;
  std::printf("round %.6f %.6f %.6f %zu %ld\n", timing->prepare, timing->key, timing->finish, timing->signed_size,
              peak_megabytes());
  return 0;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double hash_seconds(const std::string& file) {
  const auto t = Clock::now();
  if (run_tool("sha256sum '" + file + "' > /dev/null").status != 0) std::fprintf(stderr, "sha256sum mislukt\n");
  return seconds_since(t);
}

struct FreshRound {
  Timing timing;
  long peak = 0;
};

std::optional<FreshRound> fresh_round(const std::string& self, const std::string& file, const std::string& dir) {
  const ToolResult run = run_tool("'" + self + "' --first-round '" + file + "' '" + dir + "/key.p12' '" + dir + "/cert.der'");
  FreshRound round;
  const std::size_t at = run.output.find("round ");
  if (run.status != 0 || at == std::string::npos ||
      std::sscanf(run.output.c_str() + at, "round %lf %lf %lf %zu %ld", &round.timing.prepare, &round.timing.key,
                  &round.timing.finish, &round.timing.signed_size, &round.peak) != 5) {
    std::fprintf(stderr, "eerste ronde mislukt: %s\n", run.output.c_str());
    return std::nullopt;
  }
  return round;
}

void measure(const char* label, const Bytes& pdf, const std::string& id, const Bytes& certificate, const std::string& self,
             const std::string& dir) {
  const std::string file = dir + "/input.pdf";
  pki::write_file(file, pdf);
  double hash = 1e30, prepare = 1e30, finish = 1e30, both = 1e30;
  std::size_t signed_size = 0;
  for (int round = 0; round < kWarmRounds; ++round) {
    hash = std::min(hash, hash_seconds(file));
    const auto timing = sign_once(file, id, certificate);
    if (!timing) return;
    prepare = std::min(prepare, timing->prepare);
    finish = std::min(finish, timing->finish);
    both = std::min(both, timing->document());
    signed_size = timing->signed_size;
  }
  std::vector<FreshRound> fresh;
  for (int round = 0; round < kFreshProcesses; ++round) {
    hash = std::min(hash, hash_seconds(file));
    auto r = fresh_round(self, file, dir);
    if (!r) return;
    if (r->timing.signed_size != signed_size) std::fprintf(stderr, "eerste ronde: andere lengte %zu\n", r->timing.signed_size);
    fresh.push_back(*r);
  }
  std::sort(fresh.begin(), fresh.end(), [](const auto& x, const auto& y) { return x.timing.document() < y.timing.document(); });
  const FreshRound& median = fresh[fresh.size() / 2];
  std::printf("%s: %.1f MB, sha256sum %.3f s (best of %d), signed %zu bytes, load %s\n", label,
              static_cast<double>(pdf.size()) / (1 << 20), hash, kWarmRounds + kFreshProcesses, signed_size,
              load_average().c_str());
  std::printf("  first round, fresh process (median of %d): read + prepare %.3f s  finish %.3f s  (key %.3f s)  "
              "(read + prepare + finish) / sha256sum %5.2f (goal <= 1.50), range %.2f-%.2f, peak %ld MB\n",
              kFreshProcesses, median.timing.prepare, median.timing.finish, median.timing.key,
              median.timing.document() / hash, fresh.front().timing.document() / hash, fresh.back().timing.document() / hash,
              median.peak);
  std::printf("  best of %d rounds in one process:    read + prepare %.3f s  finish %.3f s  "
              "(read + prepare + finish) / sha256sum %5.2f (goal <= 1.50), peak %ld MB\n",
              kWarmRounds, prepare, finish, both / hash, peak_megabytes());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--first-round") return first_round(argv[2], argv[3], argv[4]);

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string dir = scratch_dir();
  // The NSS database the store opens first lives in a throw-away HOME, which
  // the fresh processes inherit.
  std::filesystem::create_directories(dir + "/home");
  ::setenv("HOME", (dir + "/home").c_str(), 1);

  const pki::Party signer = pki::make_party("RSA", [](pki::CertRecipe& c) {
    c.subject = {pki::cn("Bench Ondertekenaar")};
    c.key_usage = "critical,digitalSignature";
  });
  const Bytes pkcs12 = pkcs12_of(signer);
  pki::write_file(dir + "/key.p12", pkcs12);
  pki::write_file(dir + "/cert.der", signer.der);
  const std::string id = import_key(pkcs12);

  std::printf("peak before: %ld MB\n", peak_megabytes());
  const Bytes classic = bench::generated_pdf(100);
  measure("100 MB, classic table", classic, id, signer.der, self, dir);
  const Bytes streamed = with_xref_stream(classic);
  measure("100 MB, object streams", streamed, id, signer.der, self, dir);
  return 0;
}
