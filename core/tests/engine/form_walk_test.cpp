// A form whose field tree names its kids twice at every level has a number
// of paths that doubles per level; PDFium's form loading walks every one of
// them, so a file of a few kilobytes held the engine for a minute on its
// first render. Such a form is left out and the page is drawn at once;
// a sound form keeps its fields on the page.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <chrono>
#include <string>

#include "engine/engine_fixtures.h"
#include "engine/form_field_walk.h"
#include "engine/nested_form.h"

namespace folvane::test {
namespace {

bool walk_too_long(const Bytes& file) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("formulier", reinterpret_cast<const char*>(file.data()), file.size());
  return engine::form_walk_too_long(pdf);
}

TEST(FormWalk, OnlyATreeWithTooManyPathsIsTooLong) {
  struct Case {
    const char* what;
    Bytes file;
    bool too_long;
  };
  const Case cases[] = {
      {"a field three levels down", nested_form(3, 1), false},
      {"a field 40 levels down (PDFium stops at 32)", nested_form(40, 1), false},
      {"kids doubled on 16 levels: 131,071 paths", nested_form(16, 2), false},
      {"kids doubled on 18 levels: 524,287 paths", nested_form(18, 2), true},
      {"kids named ten times on 6 levels", nested_form(6, 10), true},
      {"no form", pages_pdf(1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(walk_too_long(c.file), c.too_long) << c.what;
}

TEST(FormWalk, AFieldThatIsItsOwnKidEndsAtPdfiumsDepth) {
  PdfBuilder b;
  const int field = b.reserve();
  b.set(field, "<< /T (lus) /Kids [" + ref(field) + " " + ref(field) + "] >>");
  b.catalog_entries("/AcroForm << /Fields [" + ref(field) + "] >>");
  b.page({""});
  // Doubled on each of PDFium's 32 levels: far too many paths.
  EXPECT_TRUE(walk_too_long(b.build()));
}

TEST(FormWalk, DoubledKidsOnEveryLevelRenderTheFirstPageAtOnce) {
  const Bytes doubled = nested_form(24, 2);
  EXPECT_LT(doubled.size(), 4000u);  // about 3 KB
  ASSERT_EQ(init().raw, (Bytes{0}));
  const u32 doc = opened(doubled).handle;
  const auto start = std::chrono::steady_clock::now();
  const PdfRendered page = rendered(doc, 0, 612, 792);
  // PDFium's form loading walks 33 million paths here: minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(page.width, 612u);
  // The engine answers the next request too.
  EXPECT_EQ(rendered(doc, 0, 61, 79).width, 61u);
}

TEST(FormWalk, ASoundFormKeepsItsFieldOnThePage) {
  ASSERT_EQ(init().raw, (Bytes{0}));
  for (const int levels : {0, 3}) {
    const PdfRendered page = rendered(opened(nested_form(levels, 1)).handle, 0, 612, 792);
    EXPECT_TRUE(is_dark(pixel(page, 200, 792 - 625))) << levels;
    EXPECT_TRUE(is_white(pixel(page, 50, 792 - 625))) << levels;
  }
}

// The open result says whether the form was left out, so that the
// application can tell the user why the fields are missing.
TEST(FormWalk, TheOpenResultSaysWhetherTheFormWasLeftOut) {
  ASSERT_EQ(init().raw, (Bytes{0}));
  struct Case {
    const char* what;
    Bytes file;
    bool left_out;
  };
  const Case cases[] = {
      {"kids doubled on 24 levels", nested_form(24, 2), true},
      {"a sound form three levels deep", nested_form(3, 1), false},
      {"no form", pages_pdf(1), false},
  };
  for (const Case& c : cases) {
    const PdfDocumentInfo info = opened(c.file);
    EXPECT_NE(info.handle, 0u) << c.what;
    EXPECT_EQ(info.formLeftOut, c.left_out) << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
