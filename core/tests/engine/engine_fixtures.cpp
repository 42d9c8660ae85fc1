/*
 * Builds small PDFs in memory, writes test files to a scratch folder, and wraps the bridge calls
 * that the engine tests make. A test usually passes fixture bytes to opened, hands the returned
 * handle to rendered and checks single pixels. Both rest on open_bytes and render, which give back
 * the raw reply for tests that expect an error.
 */
#include "engine/engine_fixtures.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace folvane::test {

Bytes hello_pdf() {
  PdfBuilder b;
  b.page({"BT /F1 48 Tf 72 700 Td (Hello) Tj ET"});
  return b.build();
}

Bytes red_square_pdf() {
  PdfBuilder b;
  b.page({"1 0 0 rg 100 100 200 200 re f"});
  return b.build();
}

Bytes signed_pdf() {
  PdfBuilder b;
  // The signature value sits inside the field dictionary and the page names no widget, so the
  // signature is reachable only through /AcroForm.
  const int field = b.add(
      "<< /FT /Sig /T (Handtekening1) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
      "/Contents <3003020100> /M (D:20240102030405Z) /Reason (Goedgekeurd) /ByteRange [0 0 0 0] >> >>");
  b.catalog_entries("/AcroForm << /Fields [" + ref(field) + "] /SigFlags 3 >>");
  b.page({"BT /F1 12 Tf 72 700 Td (Ondertekend) Tj ET"});
  return b.build();
}

Bytes encrypted(const Bytes& plain, const std::string& user, bool allow_modify, bool allow_form_filling) {
  QPDF pdf;
  // qpdf reads from this memory without copying it, so plain must stay alive until write has
  // finished.
  pdf.processMemoryFile("fixture", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFWriter w(pdf);
  w.setOutputMemory();
  // The fourth flag, annotating, stays false because that permission also covers filling in forms
  // and would defeat allow_form_filling.
  w.setR6EncryptionParameters(user.c_str(), "eigenaar-geheim", true, true, true, false, allow_form_filling,
                              allow_modify, qpdf_r3p_full, true);
  w.write();
  // The buffer exists only after write.
  auto buffer = w.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

namespace {
// The scratch folder lives as long as the test process and goes with it.
struct ScratchFolder {
  std::string path;
  ~ScratchFolder() {
    if (path.empty()) return;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
}  // namespace

std::string test_folder() {
  // One folder serves the whole process, named after the test that asked first.
  static ScratchFolder folder;
  std::string& made = folder.path;
  if (!made.empty()) return made;
  const char* base = std::getenv("FOLVANE_TEST_TMP");
  // This is null outside a running test, so the first call must come from within one.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                              (std::string("engine-") + info->test_suite_name() + "-" + info->name() + "-" +
                               std::to_string(::getpid()));
  // An earlier process with the same id may have left files here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made = dir.string();
  return made;
}

std::string write_file(const std::string& name, const Bytes& bytes) {
  const std::string path = test_folder() + "/" + name;
  // The temporary stream closes at the end of the statement, so the file is flushed before its
  // path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path;
}

Reply init(Opt<Str> folder) { return core().call_async(kInit, CoreHarness::args(folder)); }
Reply open_bytes(const Bytes& bytes, Opt<Str> password) {
  return core().call_async(kOpenBytes, CoreHarness::args(bytes, password));
}
Reply open_file(const Str& path, Opt<Str> password) {
  return core().call_async(kOpenFile, CoreHarness::args(path, password));
}
Reply render(u32 doc, u32 page, u32 width, u32 height) {
  return core().call_async(kRender, CoreHarness::args(doc, page, width, height));
}
Reply merge(const List<u32>& docs) { return core().call_async(kMerge, CoreHarness::args(docs)); }
void close(u32 doc) { EXPECT_EQ(core().call_sync(kClose, CoreHarness::args(doc)).raw, (Bytes{0})); }

PdfDocumentInfo opened(const Bytes& bytes, Opt<Str> password) {
  const Reply r = open_bytes(bytes, password);
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<PdfDocumentInfo>() : PdfDocumentInfo{};
}

PdfRendered rendered(u32 doc, u32 page, u32 width, u32 height) {
  const Reply r = render(doc, page, width, height);
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<PdfRendered>() : PdfRendered{};
}

Rgba pixel(const PdfRendered& image, u32 x, u32 y) {
  // Rows follow each other without padding, four bytes per pixel: (2, 1) in an image 8 wide starts
  // at byte (8 + 2) * 4 = 40. The caller keeps x and y inside the image.
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return Rgba{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

bool is_white(Rgba p) { return p == Rgba{255, 255, 255, 255}; }
bool is_dark(Rgba p) { return p.r < 100 && p.g < 100 && p.b < 100 && p.a == 255; }

}  // namespace folvane::test
