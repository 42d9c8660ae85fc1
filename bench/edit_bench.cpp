// Writing into open documents, timed around the bridge bodies inside this
// process (the core linked statically, PDFium from the program folder):
// 1, 10 and 50 form fields (half text fields, half check boxes) added in one
// call to generated documents of about 1 MB and 50 MB, and a ten-segment
// text box (ten calls, one per style segment) on a 1000-page document, in a
// standard font and in a font of the document found on its last page.
#include <chrono>
#include <cstdio>
#include <string>

#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "engine/pdf_builder.h"

using namespace folvane;
using bridge::Bytes;
using bridge::List;
using bridge::Opt;
using bridge::Str;
using bridge::u32;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Pages of text whose content streams together come to about `bytes`.
Bytes text_document(int pages, std::size_t bytes) {
  std::string content = "BT /F1 9 Tf 40 760 Td 11 TL\n";
  while (content.size() < bytes / static_cast<std::size_t>(pages)) {
    content += "(Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor) '\n";
  }
  content += "ET";
  return test::pages_pdf(pages, content);
}

// 1000 blank pages; only the last shows text in the document's font.
Bytes thousand_pages() {
  test::PdfBuilder b;
  for (int i = 0; i < 999; ++i) b.page({"", "[0 0 612 792]", std::nullopt, 0, ""});
  b.page({"BT /F1 12 Tf 72 700 Td (Laatste pagina) Tj ET", "[0 0 612 792]", std::nullopt, 0, ""});
  return b.build();
}

u32 open(const Bytes& pdf) {
  auto r = api::pdf_open_bytes(pdf, std::nullopt);
  if (!r.ok()) {
    std::fprintf(stderr, "openen mislukt: %s\n", r.error().c_str());
    std::exit(1);
  }
  return r.value().handle;
}

void fields_run(const char* label, const Bytes& pdf) {
  for (int count : {1, 10, 50}) {
    const u32 doc = open(pdf);
    List<bridge::PdfNewField> fields;
    for (int i = 0; i < count; ++i) {
      const float y = 0.05f + 0.018f * static_cast<float>(i);
      fields.push_back(bridge::PdfNewField{0, bridge::PdfNormRect{0.1f, y, 0.3f, 0.015f},
                                           i % 2 ? bridge::PdfFieldKind::checkbox : bridge::PdfFieldKind::text, i % 4 == 1});
    }
    const auto t = Clock::now();
    const auto r = api::pdf_add_form_fields(doc, fields);
    const double ms = ms_since(t);
    if (r.ok()) {
      std::printf("%-8s %2d form fields:            %9.1f ms\n", label, count, ms);
    } else {
      std::printf("%-8s %2d form fields: failed: %s\n", label, count, r.error().c_str());
    }
    api::pdf_close(doc);
  }
}

void text_box_run(const char* label, const Bytes& pdf, const Opt<Str>& doc_font) {
  const u32 doc = open(pdf);
  const auto t = Clock::now();
  for (int segment = 0; segment < 10; ++segment) {
    const auto r = api::pdf_add_text(doc, 500, 0.1f + 0.07f * static_cast<float>(segment), 0.2f, {"Segment"}, 12, 12,
                                     14, 0xFF000000u, segment % 2 == 0, false, segment % 3 == 0, std::nullopt, doc_font,
                                     std::nullopt);
    if (!r.ok()) {
      std::printf("%s: failed: %s\n", label, r.error().c_str());
      return;
    }
  }
  std::printf("%-44s %9.1f ms\n", label, ms_since(t));
  api::pdf_close(doc);
}

}  // namespace

int main() {
  if (auto started = engine::start_engine(Str(FOLVANE_DIST_DIR)); !started) {
    std::fprintf(stderr, "engine: %s\n", started.error().message().c_str());
    return 1;
  }
  const Bytes small = text_document(20, 1u << 20);
  const Bytes large = text_document(500, 50u << 20);
  std::printf("documents: %.1f MB and %.1f MB\n", small.size() / 1048576.0, large.size() / 1048576.0);
  fields_run("1 MB", small);
  fields_run("50 MB", large);

  const Bytes pages = thousand_pages();
  text_box_run("1000 pages, ten-segment text box, standard font", pages, std::nullopt);
  text_box_run("1000 pages, ten-segment text box, document font", pages, Str("Helvetica"));
  return 0;
}
