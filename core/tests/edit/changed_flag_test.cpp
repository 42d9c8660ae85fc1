// Every edit that succeeds marks the document changed, and a refused one
// leaves it unchanged: run on the core's engine directly. A signed document
// saves its loaded bytes while it is unchanged, so an edit that did not mark
// it would be lost at the next save.
#include <gtest/gtest.h>

#include "edit/reorder_pages.h"
#include "engine/engine_requests.h"
#include "fixtures/pdf_fixtures.h"
#include "forms/add_form_fields.h"
#include "save/save_jobs.h"

namespace folvane::edit {
namespace {

using bridge::u32;

u32 opened(const bridge::Bytes& pdf) {
  EXPECT_TRUE(engine::start_engine(std::string(FOLVANE_DIST_DIR)));
  auto r = engine::request_open_bytes(pdf, std::nullopt);
  EXPECT_TRUE(r) << r.error().message();
  return r ? r->handle : 0;
}

bool changed(u32 doc) {
  auto r = engine::with_document(doc, [](engine::EngineDoc& d, const pdfium::Pdfium&) -> engine::Result<bool> {
    return d.changed();
  });
  EXPECT_TRUE(r) << r.error().message();
  return r && r.value();
}

engine::Result<bridge::Unit> reorder(u32 doc, std::vector<u32> order) {
  return engine::with_document(doc, [order](engine::EngineDoc& d, const pdfium::Pdfium& api) {
    return reorder_pages(api, d, order);
  });
}

TEST(ChangedFlag, ReorderMarksTheDocumentOnlyWhenItMovesPages) {
  test::PdfRecipe recipe;
  recipe.pages = 3;
  const u32 doc = opened(test::make_pdf(recipe));
  EXPECT_FALSE(reorder(doc, {0, 0, 1}));
  EXPECT_FALSE(changed(doc)) << "refused";
  EXPECT_TRUE(reorder(doc, {0, 1, 2}));
  EXPECT_FALSE(changed(doc)) << "the same order";
  EXPECT_TRUE(reorder(doc, {2, 0, 1}));
  EXPECT_TRUE(changed(doc)) << "moved";
}

// The order reached the file: a signed document whose pages were moved is
// written anew, not saved as the bytes it was loaded from.
TEST(ChangedFlag, ReorderedSignedDocumentIsRewrittenAtTheSave) {
  test::PdfRecipe recipe;
  recipe.pages = 2;
  recipe.signature = test::SignatureField::merged;
  const bridge::Bytes original = test::make_pdf(recipe);
  const u32 doc = opened(original);
  ASSERT_TRUE(reorder(doc, {1, 0}));
  auto saved = save::save_bytes_job(doc, bridge::PdfLock::sealed);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_NE(saved.value(), original);
}

TEST(ChangedFlag, FormFieldsMarkTheDocumentAndARefusalLeavesItUnchanged) {
  const u32 doc = opened(test::make_pdf(test::PdfRecipe{}));
  EXPECT_FALSE(forms::request_add_form_fields(doc, {engine::FieldRequest{4, 0.1f, 0.1f, 0.3f, 0.1f, 2}}));
  EXPECT_FALSE(changed(doc)) << "page missing";
  EXPECT_TRUE(forms::request_add_form_fields(doc, {engine::FieldRequest{0, 0.1f, 0.1f, 0.3f, 0.1f, 2}}));
  EXPECT_TRUE(changed(doc));
}

}  // namespace
}  // namespace folvane::edit
