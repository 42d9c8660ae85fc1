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
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kInit = 25, kOpenBytes = 33, kClose = 15, kSaveBytes = 47, kSaveBytesLocked = 48, kSetMetadata = 54;

// A document of about `megabytes` MB: one page per MB, each showing a 1 MB
// image stored as JPEG data (random bytes: the benchmark never renders it),
// so every writer copies the stream as it is, as for a scanned document.
Bytes generated_pdf(int megabytes) {
  std::mt19937 random(7);
  std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int pages = megabytes;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  const int width = 512, height = 682;  // 3 bytes a pixel: about 1 MB
  std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + 3 * i;
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
           std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    const std::string content = "q 512 0 0 682 50 50 cm /Im0 Do Q";
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (char& c : pixels) c = static_cast<char>(random());
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(pixels.size()) + " >>\nstream\n" +
           pixels + "\nendstream");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
  char entry[24];
  for (std::size_t offset : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return Bytes(pdf.begin(), pdf.end());
}

Reply call(int id, const Bytes& args) {
  Reply r = core().call_async(id, args);
  if (r.action != 0) std::fprintf(stderr, "oproep %d mislukt: %s\n", id, r.text().c_str());
  return r;
}

// The best of `rounds` saves, as MB/s of the document's size.
template <class Save>
double throughput(std::size_t size, int rounds, Save&& save) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto t = Clock::now();
    save();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
  }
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
    const double plain = throughput(pdf.size(), rounds, save_bytes);
    double levels[3];
    for (int level = 0; level < 3; ++level) {
      const auto lock = static_cast<bridge::PdfLock>(level);
      levels[level] =
          throughput(pdf.size(), rounds, [&] { call(kSaveBytesLocked, CoreHarness::args(doc, lock)); });
    }
    bridge::PdfMetadataEdit edit;
    edit.title = "Benchmark";
    edit.author = "Folvane";
    call(kSetMetadata, CoreHarness::args(doc, edit));
    const double metadata = throughput(pdf.size(), rounds, save_bytes);
    core().call_sync(kClose, CoreHarness::args(doc));
    std::printf("%4d MB    %9.0f MB/s %7.0f MB/s %7.0f MB/s %7.0f MB/s %7.0f MB/s\n", megabytes, plain, metadata,
                levels[0], levels[1], levels[2]);
  }
  return 0;
}
