/*
 * Builds small PDFs in memory for the print tests and hands one to the engine to get a document
 * handle. Most go through PdfBuilder; the one with a page count that can run to tens of thousands
 * is assembled from raw object bodies instead.
 */
#include "print/print_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine_requests.h"
#include "engine/engine_thread.h"
#include "engine/pdf_builder.h"
#include "print/hand_pdf.h"

namespace folvane::test {
namespace {

// %g drops trailing zeros, so 612 gives "612" and 300.4 gives "300.4"; from a million up it would
// switch to exponent form, which PDF numbers do not allow.
std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

std::string replace_once(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

bridge::Bytes sized_pages_pdf(const std::vector<std::pair<float, float>>& sizes) {
  PdfBuilder b;
  for (const auto& [w, h] : sizes) {
    PageRecipe page;
    page.media_box = "[0 0 " + num(w) + " " + num(h) + "]";
    // Fills from the origin to half the width: a 300 by 200 page gets "0 0 150 200 re".
    page.content = "1 0 0 rg 0 0 " + num(w / 2) + " " + num(h) + " re f";
    b.page(page);
  }
  return b.build();
}

bridge::Bytes many_pages_pdf(int count) {
  // One content stream shared by every page: the file stays small however
  // many pages it has.
  std::string kids;
  // Bodies are numbered from 1 in list order: catalog 1, page tree 2, shared stream 3, so page i
  // is object 4 + i.
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
                                     "<< /Length 0 >>\nstream\n\nendstream"};
  for (int i = 0; i < count; ++i) bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 3 0 R >>");
  return hand_pdf(bodies);
}

bridge::Bytes broken_second_kid_pdf() {
  PdfBuilder b;
  const int not_a_page = b.add("42");  // object 3
  for (int i = 0; i < 3; ++i) b.page(PageRecipe{});
  const bridge::Bytes built = b.build();
  // The pages are objects 5, 7 and 9; the second kid becomes the number.
  std::string text(built.begin(), built.end());
  // One digit replaces another, so the byte offsets of everything after it stay right.
  text = replace_once(text, "/Kids [5 0 R 7 0 R 9 0 R", "/Kids [5 0 R " + std::to_string(not_a_page) + " 0 R 9 0 R");
  return bridge::Bytes(text.begin(), text.end());
}

bridge::Bytes no_pages_pdf() {
  PdfBuilder b;
  return b.build();
}

// The expectations do not stop the test; a failed open returns 0.
bridge::u32 open_for_print(const bridge::Bytes& pdf) {
  auto started = engine::start_engine(std::string(FOLVANE_DIST_DIR));
  EXPECT_TRUE(started) << started.error().message();
  auto opened = engine::request_open_bytes(pdf, std::nullopt);
  EXPECT_TRUE(opened) << opened.error().message();
  return opened ? opened->handle : 0;
}

}  // namespace folvane::test
