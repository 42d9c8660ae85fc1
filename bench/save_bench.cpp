// Save throughput through the core's boundary, in MB/s of document bytes:
// generated documents of 10 MB and 100 MB, saved to bytes as they are, after
// a change of their properties, and with each lock level.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "folvane/bridge/records.h"
#include "generated_pdf.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using bench::generated_pdf;
using Clock = std::chrono::steady_clock;

namespace {

// Raw call numbers that pick the core's function. Nothing here ties a number to its argument list
// at compile time, so each use must pass the arguments that call expects.
constexpr int kInit = 25, kOpenBytes = 33, kClose = 15, kSaveBytes = 47, kSaveBytesLocked = 48, kSetMetadata = 54;

// A nonzero action counts as failure. It is reported on stderr and the reply still goes back,
// leaving it to the caller to stop.
Reply call(int id, const Bytes& args) {
  Reply r = core().call_async(id, args);
  if (r.action != 0) std::fprintf(stderr, "oproep %d mislukt: %s\n", id, r.text().c_str());
  return r;
}

// The best of `rounds` saves, as MB/s of the document's size.
template <class Save>
double throughput(std::size_t size, int rounds, Save&& save) {
  // Larger than any real round, so the first measurement replaces it.
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto t = Clock::now();
    save();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
  }
  // Size is that of the input, not of the saved result: 10485760 bytes with a best round of 0.05 s
  // gives 10 / 0.05 = 200 MB/s.
  return static_cast<double>(size) / (1 << 20) / best;
}

}  // namespace

int main() {
  if (call(kInit, CoreHarness::args(bridge::Opt<bridge::Str>{})).action != 0) return 1;
  std::printf("%-10s %12s %12s %12s %12s %12s\n", "document", "plain", "metadata", "none", "signOnly", "sealed");
  for (int megabytes : {10, 100}) {
    const Bytes pdf = generated_pdf(megabytes);
    const int rounds = megabytes >= 100 ? 3 : 5;
    const bridge::u32 doc = call(kOpenBytes, CoreHarness::args(pdf, bridge::Opt<bridge::Str>{}))
                                .value<bridge::PdfDocumentInfo>()
                                .handle;
    const auto save_bytes = [&] { call(kSaveBytes, CoreHarness::args(doc)); };
    // Timed before the properties change, because that edit stays on the open document.
    const double plain = throughput(pdf.size(), rounds, save_bytes);
    double levels[3];
    for (int level = 0; level < 3; ++level) {
      // Values 0, 1 and 2 must follow the order of the headings none, signOnly and sealed.
      const auto lock = static_cast<bridge::PdfLock>(level);
      levels[level] =
          throughput(pdf.size(), rounds, [&] { call(kSaveBytesLocked, CoreHarness::args(doc, lock)); });
    }
    bridge::PdfMetadataEdit edit;
    edit.title = "Benchmark";
    edit.author = "Folvane";
    call(kSetMetadata, CoreHarness::args(doc, edit));
    const double metadata = throughput(pdf.size(), rounds, save_bytes);
    // Closed before the next size is generated and opened.
    core().call_sync(kClose, CoreHarness::args(doc));
    std::printf("%4d MB    %9.0f MB/s %7.0f MB/s %7.0f MB/s %7.0f MB/s %7.0f MB/s\n", megabytes, plain, metadata,
                levels[0], levels[1], levels[2]);
  }
  return 0;
}
