// A signed document saves its loaded bytes only while nothing has changed
// it: run on the core's engine directly, with jobs that change it.
#include <gtest/gtest.h>

#include "engine/engine_requests.h"
#include "fixtures/pdf_fixtures.h"
#include "save/save_jobs.h"

namespace folvane::save {
namespace {

using bridge::PdfLock;

TEST(ChangedDocument, ASignedDocumentIsRewrittenOnlyOnceChanged) {
  ASSERT_TRUE(engine::start_engine(std::string(FOLVANE_DIST_DIR)));
  test::PdfSpec spec;
  spec.signature = test::SignatureField::merged;
  const bridge::Bytes original = test::make_pdf(spec);

  const struct {
    const char* what;
    bool page_changed;
    bool document_changed;
    bool rewritten;
  } cases[] = {
      {"a page read, nothing changed", false, false, false},
      {"a page changed", true, false, true},
      {"the document changed", false, true, true},
  };
  for (const auto& c : cases) {
    auto opened = engine::request_open_bytes(original, std::nullopt);
    ASSERT_TRUE(opened) << opened.error().message();
    const bridge::u32 doc = opened->handle;
    auto job = engine::with_page(doc, 0, [&](engine::EngineDoc& d, engine::LoadedPage& page,
                                             const pdfium::Pdfium&) -> engine::Result<bridge::Unit> {
      if (c.page_changed) page.mark_changed();
      if (c.document_changed) d.mark_changed();
      return bridge::Unit{};
    });
    ASSERT_TRUE(job) << c.what;
    auto saved = save_bytes_job(doc, PdfLock::sealed);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved.value() != original, c.rewritten) << c.what;
    engine::close_document(doc);
  }
}

}  // namespace
}  // namespace folvane::save
