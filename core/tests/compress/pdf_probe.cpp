/*
 * Gives the tests several views of a PDF: the answer of a compression through the bridge, the
 * document as qpdf reads it back, and what command line tools say of it. The tool helpers share
 * one path: the bytes go to a temporary file, the command runs on it, and its standard output is
 * returned or picked apart by line. Images are reported with their stored bytes undecoded, so that
 * a test can tell an untouched stream from a re-encoded one.
 */
#include "compress/pdf_probe.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "harness/core_harness.h"

namespace folvane::test {

CompressAnswer compress_via_bridge(const Bytes& pdf, PdfCompressLevel level) {
  const Reply r = core().call_async(16, CoreHarness::args(pdf, level));
  CompressAnswer a;
  if (r.action == 0) {
    a.ok = true;
    a.payload.assign(r.payload().begin(), r.payload().end());
    a.value = r.value<PdfCompressed>();
  } else {
    a.error = r.text();
  }
  return a;
}

std::unique_ptr<ParsedPdf> parse(const Bytes& pdf) {
  auto p = std::make_unique<ParsedPdf>();
  // qpdf reads from this buffer without copying it, and does so lazily, so the bytes live beside
  // the document and must not change while it is in use.
  p->bytes.assign(pdf.begin(), pdf.end());
  p->pdf.setSuppressWarnings(true);
  p->pdf.processMemoryFile("uitvoer", p->bytes.data(), p->bytes.size());
  return p;
}

// Goes by page, then by resource name in sorted order. An image used on two pages is listed twice
// with the same id; images inside form XObjects are not looked for.
std::vector<ShownImage> shown_images(QPDF& pdf) {
  std::vector<ShownImage> out;
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle xobjects = page.getObjectHandle().getKey("/Resources").getKey("/XObject");
    if (!xobjects.isDictionary()) continue;
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle image = xobjects.getKey(key);
      if (!image.isStream()) continue;
      QPDFObjectHandle d = image.getDict();
      ShownImage s;
      s.id = image.getObjGen();
      s.width = static_cast<std::uint32_t>(d.getKey("/Width").getUIntValueAsUInt());
      s.height = static_cast<std::uint32_t>(d.getKey("/Height").getUIntValueAsUInt());
      s.filter = d.getKey("/Filter").unparse();
      auto raw = image.getRawStreamData();
      s.raw.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      // True for any /SMask entry, while `smask_raw` is filled only when that entry is a stream.
      s.has_smask = d.hasKey("/SMask");
      if (d.getKey("/SMask").isStream()) {
        auto mask = d.getKey("/SMask").getRawStreamData();
        s.smask_raw.assign(reinterpret_cast<const char*>(mask->getBuffer()), mask->getSize());
      }
      out.push_back(std::move(s));
    }
  }
  return out;
}

// `command` must hold "{}", which is replaced by the quoted path; without it the replace throws.
// Process id and counter keep names apart between parallel test processes and threads.
ToolRun run_tool(const std::string& command, const Bytes& pdf) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("FOLVANE_TEST_TMP");
  std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  const std::filesystem::path file =
      dir / ("compress-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pdf");
  {
    // The inner scope closes the file, so all bytes are on disk before the tool opens it.
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  }
  std::string cmd = command;
  const auto at = cmd.find("{}");
  cmd.replace(at, 2, "'" + file.string() + "'");
  ToolRun run;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (p) {
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
    // Waits for the tool to end, so the file can be removed afterwards. A tool stopped by a signal
    // gives -1.
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove(file);
  return run;
}

int pdfinfo_pages(const Bytes& pdf) {
  const ToolRun r = run_tool("pdfinfo {}", pdf);
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    // "Pages:          12" gives 12, as stoi skips the blanks. Without such a line the answer is
    // -1.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return -1;
}

std::vector<ListedImage> pdfimages_list(const Bytes& pdf) {
  const ToolRun r = run_tool("pdfimages -list {}", pdf);
  std::istringstream in(r.out);
  std::string line;
  std::vector<ListedImage> out;
  int row = 0;
  while (std::getline(in, line)) {
    if (row++ < 2) continue;  // heading and rule
    std::istringstream cols(line);
    std::string page, num, type, color, comp, bpc;
    ListedImage image;
    // Reads by position: "1 0 image 300 200 rgb 3 8 jpeg" gives 300, 200 and "jpeg"; later columns
    // are ignored.
    cols >> page >> num >> type >> image.width >> image.height >> color >> comp >> bpc >> image.enc;
    out.push_back(image);
  }
  return out;
}

}  // namespace folvane::test
