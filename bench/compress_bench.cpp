// Compression (bridge function 16) against a peer on three generated
// documents: a 20-page scan (a 3000 x 2000 RGB Flate image of a printed page
// on each), 200 pages that each carry their own copy of one logo, and 200
// text pages with unfiltered content streams. Peers: qpdf with generated
// object streams for lossless, Ghostscript pdfwrite at /ebook for standard
// and at /ebook with 100-dpi images for strong. Each run is its own process,
// so its peak memory is its own. Ours is timed around the compression run
// itself (the body of bridge function 16), without the copies of the test
// harness's message passing, which bridge_bench measures.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "compress/compress_document.h"

using namespace folvane;
using bridge::Bytes;
using bridge::PdfCompressed;
using bridge::PdfCompressLevel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Handed to posix_spawnp, so that a peer runs with this process's own environment.
extern char** environ;

namespace {

// Packs bytes as a zlib stream, the form that /FlateDecode expects. The size goes in as the room
// available (compressBound is zlib's upper limit for this length) and comes back as the length
// written, hence the resize.
std::string flate(const Bytes& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), data.size(), 6);
  out.resize(size);
  return out;
}

// A printed page as a scanner sees it: paper with a little noise and rows
// of dark word blocks.
Bytes printed_page(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  // The generator is seeded by the caller, so the same seed gives the same page on every run and
  // different seeds give different pages. The paper lies between 236 and 243.
  std::mt19937 rng(seed);
  Bytes px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(236 + rng() % 8);
  // The margins are subtracted from unsigned sizes, so w must exceed 200 and h 150, or the bounds
  // wrap around. At a height of 2000 the rows start at 150, 220 and so on up to 1760, which makes
  // 24 rows.
  for (std::uint32_t line = 150; line + 40 < h - 150; line += 70) {
    for (std::uint32_t x = 200; x < w - 200;) {
      const std::uint32_t word = 40 + rng() % 160;
      for (std::uint32_t y = line; y < line + 36; ++y) {
        // A word is 40 to 199 pixels wide; the minimum cuts the last one off at the right margin,
        // so no pixel is written past its row.
        for (std::uint32_t xx = x; xx < std::min(x + word, w - 200); ++xx) {
          if (rng() % 4 == 0) continue;  // letters are not solid
          std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + xx) * 3];
          p[0] = p[1] = p[2] = static_cast<std::uint8_t>(30 + rng() % 40);
        }
      }
      x += word + 25;
    }
  }
  return px;
}

// Red falls with x, green rises with y and blue alternates in squares of 8 pixels. At 600 x 300,
// red runs from 200 down to 51 and green from 40 up to 139. Nothing is random, so equal sizes give
// equal pixels.
Bytes logo_pixels(std::uint32_t w, std::uint32_t h) {
  Bytes px(static_cast<std::size_t>(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(200 - x * 150 / w);
      p[1] = static_cast<std::uint8_t>(40 + y * 100 / h);
      p[2] = static_cast<std::uint8_t>((x / 8 + y / 8) % 2 ? 220 : 90);
    }
  }
  return px;
}

// Makes a new stream object in pdf on each call, even for the same pixels; make_logos relies on
// this for its separate copies. px must hold w * h * 3 bytes, to agree with the 8-bit RGB written
// in the dictionary.
QPDFObjectHandle image_stream(QPDF& pdf, std::uint32_t w, std::uint32_t h, const Bytes& px) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf);
  s.replaceStreamData(flate(px), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  s.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  s.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(w));
  s.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(h));
  s.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
  s.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  return s;
}

// One text object per line, each placed from the page's origin. Baselines start at 800 and drop by
// 12, so the 60 lines of make_text end at 800 - 59 * 12 = 92, still on the page.
std::string text_lines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    t += "BT /F1 9 Tf 40 " + std::to_string(800 - i * 12) + " Td (Regel " + std::to_string(i) +
         " van een gewone tekstpagina in een lang verslag over compressie) Tj ET\n";
  }
  return t;
}

// Appends an A4 page to pdf. A null image is allowed and gives a page of text alone, because the
// stream test below then fails.
QPDFObjectHandle add_page(QPDF& pdf, const std::string& content, QPDFObjectHandle image) {
  QPDFObjectHandle page = QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> /XObject << >> >> >>");
  std::string text = content;
  if (image.isStream()) {
    // The resources are direct objects inside the page, and the handles share them, so this change
    // reaches the page itself.
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
    // The image comes first in the content, so the text is painted over it. Stretched to 595.28 x
    // 396.85 points, the 3000-pixel scan has about 363 dpi, while the 600 x 300 logo has about 73
    // dpi across and 54 down.
    text = "q 595.28 0 0 396.85 0 300 cm /Im0 Do Q\n" + text;
  }
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, text));
  page = pdf.makeIndirectObject(page);
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  return page;
}

// Keeps the writer from doing the work to be measured: text content stays uncompressed, the Flate
// images keep their data as it is, and no object streams are made.
void write_pdf(QPDF& pdf, const fs::path& to) {
  QPDFWriter w(pdf, to.c_str());
  w.setCompressStreams(false);
  w.setDecodeLevel(qpdf_dl_none);
  w.setObjectStreamMode(qpdf_o_disable);
  w.write();
}

void make_scan(const fs::path& to) {
  QPDF pdf;
  pdf.emptyPDF();
  for (std::uint32_t i = 0; i < 20; ++i) {
    // The page number is the seed, so the twenty scans differ and none is a copy of another.
    add_page(pdf, "", image_stream(pdf, 3000, 2000, printed_page(3000, 2000, i)));
  }
  write_pdf(pdf, to);
}

void make_logos(const fs::path& to) {
  QPDF pdf;
  pdf.emptyPDF();
  const Bytes logo = logo_pixels(600, 300);
  for (int i = 0; i < 200; ++i) add_page(pdf, text_lines(8), image_stream(pdf, 600, 300, logo));
  write_pdf(pdf, to);
}

void make_text(const fs::path& to) {
  QPDF pdf;
  pdf.emptyPDF();
  for (int i = 0; i < 200; ++i) add_page(pdf, text_lines(60), QPDFObjectHandle::newNull());
  write_pdf(pdf, to);
}

// Counts image stream objects in the file, not the places where pages draw them: a stream shared
// by 200 pages counts once. The merged column is built on this.
int image_count(const fs::path& file) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(file.c_str());
  int n = 0;
  for (QPDFObjectHandle o : pdf.getAllObjects()) {
    if (o.isStream() && o.getDict().getKey("/Subtype").isNameAndEquals("/Image")) ++n;
  }
  return n;
}

// The defaults describe a failed run; run_peer returns them when the program cannot be started.
struct Run {
  double seconds = 0;
  double peak_mib = 0;
  bool ok = false;
};

double elapsed(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Waits for a child and reaps it, so it may be called once per pid. wait4 reports the usage of
// this child, where getrusage with RUSAGE_CHILDREN would give the largest peak of the children so
// far.
Run finish(pid_t pid, Clock::time_point started) {
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = elapsed(started);
  // Linux gives ru_maxrss in KiB.
  r.peak_mib = usage.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// Runs a program found through PATH, with args[0] as its name. Both output streams go to
// /dev/null, so that its messages stay out of the table. The time runs from the spawn to the exit,
// and so includes start-up, reading and writing.
Run run_peer(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // These pointers lead into args, which therefore has to stay unchanged until the spawn has
  // returned.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto started = Clock::now();
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return {};
  posix_spawn_file_actions_destroy(&actions);
  return finish(pid, started);
}

Bytes read_file(const fs::path& p) {
  Bytes data(fs::file_size(p));
  std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return data;
}

// Our compression in a child process; the child's time covers the run, its
// peak memory everything (the input read from the file included).
Run run_ours(const fs::path& in, const fs::path& out, PdfCompressLevel level, std::uint32_t& replaced) {
  // After the fork the child's variables are its own, so its time and image count travel back
  // through this small file.
  const fs::path figures = out.string() + ".figures";
  const auto spawned = Clock::now();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    Bytes input = read_file(in);
    const auto started = Clock::now();
    auto outcome = compress::compress_document(std::move(input), level);
    const double seconds = elapsed(started);
    if (!std::holds_alternative<PdfCompressed>(outcome)) _exit(1);
    const PdfCompressed& c = std::get<PdfCompressed>(outcome);
    // Both output streams are temporaries that close at the end of their statement. That matters
    // because _exit runs no destructors, and a named stream could lose its buffered data.
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                               static_cast<std::streamsize>(c.bytes.size()));
    std::ofstream(figures) << seconds << " " << c.imagesDownscaled;
    _exit(0);
  }
  Run r = finish(pid, spawned);
  // Replaces the wall time from finish, which includes reading and writing the files, with the
  // child's own figure. After a failed child r.ok is false, and main uses neither number.
  std::ifstream(figures) >> r.seconds >> replaced;
  return r;
}

std::vector<std::string> peer_command(PdfCompressLevel level, const fs::path& in, const fs::path& out) {
  if (level == PdfCompressLevel::lossless) return {"qpdf", "--object-streams=generate", in, out};
  std::vector<std::string> gs = {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                 "-dPDFSETTINGS=/ebook"};
  if (level == PdfCompressLevel::strong) {
    for (const char* kind : {"Color", "Gray", "Mono"}) gs.push_back(std::string("-d") + kind + "ImageResolution=100");
  }
  gs.push_back("-sOutputFile=" + out.string());
  // The input goes last, because Ghostscript handles its arguments in order and the options must
  // be set before it reads the file.
  gs.push_back(in);
  return gs;
}

// These names are printed in the table and are also what the second program argument is compared
// with.
const char* level_name(PdfCompressLevel l) {
  switch (l) {
    case PdfCompressLevel::lossless: return "lossless";
    case PdfCompressLevel::standard: return "standard";
    case PdfCompressLevel::strong: return "strong";
  }
  return "?";
}

}  // namespace

// Optional arguments: a part of a document's name, then a level's name, to
// measure only those.
int main(int argc, char** argv) {
  const std::string only_doc = argc > 1 ? argv[1] : "";
  const std::string only_level = argc > 2 ? argv[2] : "";
  // The process id keeps the files of two benchmarks running at once apart.
  const fs::path dir = fs::temp_directory_path() / ("folvane-compress-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Doc {
    const char* name;
    void (*make)(const fs::path&);
  };
  // The first program argument is searched for in these names: "logo" picks one document, "200"
  // picks two.
  const Doc docs[] = {{"scan 20 pages", make_scan}, {"200 logo copies", make_logos}, {"200 text pages", make_text}};
  std::printf("%-16s %-9s %9s %8s %8s %7s %7s %7s %7s %9s %9s %7s %7s %11s\n", "document", "level", "input MB", "ours %",
              "peer %", "size x", "ours s", "peer s", "time x", "ours MiB", "peer MiB", "images", "merged", "ours bytes");
  for (const Doc& doc : docs) {
    if (std::string(doc.name).find(only_doc) == std::string::npos) continue;
    const fs::path in = dir / "input.pdf";
    // Made in a child, so this process stays small: a child's peak memory
    // starts from its parent's.
    std::fflush(stdout);
    const pid_t maker = fork();
    if (maker == 0) {
      doc.make(in);
      // Leaves without running the exit handlers inherited from the parent.
      _exit(0);
    }
    // Waits until the input is complete, as the lines below read it; the figures of this run are
    // not used.
    finish(maker, Clock::now());
    const double in_mb = static_cast<double>(fs::file_size(in)) / 1e6;
    const int images_in = image_count(in);
    for (PdfCompressLevel level : {PdfCompressLevel::lossless, PdfCompressLevel::standard, PdfCompressLevel::strong}) {
      // Unlike a document's name, a level's name has to match in full.
      if (!only_level.empty() && only_level != level_name(level)) continue;
      const fs::path ours_out = dir / "ours.pdf", peer_out = dir / "peer.pdf";
      std::uint32_t replaced = 0;
      // The two runs follow one another, so they do not compete for processor or memory.
      const Run ours = run_ours(in, ours_out, level, replaced);
      const Run peer = run_peer(peer_command(level, in, peer_out));
      if (!ours.ok || !peer.ok) {
        std::printf("%-16s %-9s failed (ours %d, peer %d)\n", doc.name, level_name(level), ours.ok, peer.ok);
        // The sizes below need both output files, so a failure on either side costs this row and
        // the next level goes on.
        continue;
      }
      const double ours_size = static_cast<double>(fs::file_size(ours_out));
      const double peer_size = static_cast<double>(fs::file_size(peer_out));
      const double input_size = in_mb * 1e6;
      // Percentages are of the input's size: 20 MB left of 50 MB shows as 40%. If the 200 logo
      // copies ended up as one stream, merged would show 199.
      std::printf("%-16s %-9s %9.1f %7.1f%% %7.1f%% %7.2f %7.2f %7.2f %7.2f %9.0f %9.0f %7u %7d %11.0f\n", doc.name,
                  level_name(level), in_mb, 100 * ours_size / input_size, 100 * peer_size / input_size,
                  ours_size / peer_size, ours.seconds, peer.seconds, ours.seconds / peer.seconds, ours.peak_mib,
                  peer.peak_mib, replaced,
                  images_in - image_count(ours_out), ours_size);
      std::fflush(stdout);
    }
  }
  std::printf("size x and time x: ours divided by the peer's (below 1: ours is smaller or faster)\n");
  std::printf("merged: image streams in the input less those in our output\n");
  fs::remove_all(dir);
  return 0;
}
