// A signed document saves its loaded bytes only while nothing has changed
// it: run on the core's engine directly, with jobs that change it.
#include <gtest/gtest.h>

#include "engine/engine_requests.h"
#include "fixtures/pdf_fixtures.h"
#include "meta/metadata_jobs.h"
#include "save/save_jobs.h"

namespace folvane::save {
namespace {

using bridge::PdfLock;

TEST(ChangedDocument, ASignedDocumentIsRewrittenOnlyOnceChanged) {
  ASSERT_TRUE(engine::start_engine(std::string(FOLVANE_DIST_DIR)));
  test::PdfRecipe recipe;
  recipe.signature = test::SignatureField::merged;
  const bridge::Bytes original = test::make_pdf(recipe);

  const struct {
    const char* what;
    bool page_changed;
    bool document_changed;
    bool properties_edited;
    bool rewritten;
  } cases[] = {
      {"a page read, nothing changed", false, false, false, false},
      {"a page changed", true, false, false, true},
      {"the document changed", false, true, false, true},
      // Possible once the signatures were taken off and put back again.
      {"the properties edited", false, false, true, true},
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
    if (c.properties_edited) {
      bridge::PdfMetadataEdit edit;
      edit.title = "Nieuwe titel";
      ASSERT_TRUE(meta::set_metadata_job(doc, edit)) << c.what;
    }
    auto saved = save_bytes_job(doc, PdfLock::sealed);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved.value() != original, c.rewritten) << c.what;
    engine::close_document(doc);
  }
}

}  // namespace
}  // namespace folvane::save
