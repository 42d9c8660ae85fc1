// Memory that runs out during a compression is said as such ("te weinig
// geheugen"), wherever in the run it happens, and no bytes come back: it is
// never reported as a document that would not read back cleanly, nor as a
// compressed copy. Each run is made in a child process under an address
// space limit (RLIMIT_AS) of its own; the limits tried close in on the
// smallest that lets the run finish, so that the last steps of the run (the
// written file read back) meet the shortage too.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "compress/compress_document.h"
#include "compress/pdf_fixture.h"

namespace folvane::test {
namespace {

// A page and an outline of `items` items: many small objects, which qpdf
// holds at several times their size.
Bytes many_outline_items(int items) {
  FixturePdf f;
  f.append_content(f.add_page(), page_text(5));
  QPDF& pdf = f.pdf();
  QPDFObjectHandle outline = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QPDFObjectHandle previous;
  for (int i = 0; i < items; ++i) {
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newString("Hoofdstuk " + std::to_string(i)));
    item.replaceKey("/Parent", outline);
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    } else {
      outline.replaceKey("/First", item);
    }
    previous = item;
  }
  outline.replaceKey("/Last", previous);
  outline.replaceKey("/Count", QPDFObjectHandle::newInteger(items));
  pdf.getRoot().replaceKey("/Outlines", outline);
  return f.bytes();
}

// The address space the process holds now.
rlim_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// The outcome of one run in a child allowed `room` bytes of address space
// beyond what it holds at the start: "geschreven" when it came back with
// bytes, else the error's text.
std::string run_with_room(const Bytes& input, rlim_t room) {
  int out[2];
  if (::pipe(out) != 0) return "pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const rlim_t limit = address_space_in_use() + room;
    const struct rlimit bound {limit, limit};
    std::string said = "geen limiet";
    if (::setrlimit(RLIMIT_AS, &bound) == 0) {
      try {
        const compress::CompressOutcome outcome = compress::compress_document(input, PdfCompressLevel::lossless);
        if (const auto* error = std::get_if<engine::EngineError>(&outcome)) {
          said = error->message();
        } else {
          said = std::get<PdfCompressed>(outcome).bytes.empty() ? "leeg" : "geschreven";
        }
      } catch (const std::exception& e) {
        said = std::string("uitzondering: ") + e.what();
      }
    }
    const ssize_t written = ::write(out[1], said.data(), said.size());
    ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  ::close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "het kind eindigde met signaal " + std::to_string(WTERMSIG(status));
  return said;
}

TEST(MemoryShortage, EveryRunOutOfMemorySaysSoAndHandsBackNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
  const Bytes input = many_outline_items(4000);
  const std::string kShort = "PDF-fout: verkleinen mislukt: te weinig geheugen; er is niets geschreven";
  const auto said_well = [&kShort](const std::string& said, rlim_t room) {
    EXPECT_TRUE(said == "geschreven" || said == kShort) << "with " << room / 1024 << " KiB: " << said;
  };

  // Closing in on the smallest room that lets the run finish.
  rlim_t low = 0;                   // too small
  rlim_t high = rlim_t{1} << 27;    // enough
  ASSERT_EQ(run_with_room(input, high), "geschreven");
  if (run_with_room(input, 0) == "geschreven") {
    GTEST_SKIP() << "this process already holds the address space a run takes (other cases ran in it); run the case "
                    "in a process of its own, as CTest does";
  }
  std::vector<rlim_t> short_rooms;
  while (high - low > (rlim_t{64} << 10)) {
    const rlim_t middle = low + (high - low) / 2;
    const std::string said = run_with_room(input, middle);
    said_well(said, middle);
    if (said == "geschreven") {
      high = middle;
    } else {
      low = middle;
      short_rooms.push_back(middle);
    }
  }
  ASSERT_FALSE(short_rooms.empty()) << "no limit was too small";
  // Just short of enough: the run fails at its last steps.
  for (rlim_t step = 1; step <= 6; ++step) {
    const rlim_t room = high - step * (rlim_t{16} << 10);
    said_well(run_with_room(input, room), room);
  }
}

}  // namespace
}  // namespace folvane::test
