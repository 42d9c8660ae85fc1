// A page whose dictionary PDFium reads otherwise than the file holds it (its
// first key's value nested deeper than PDFium's parser goes, so that PDFium
// sees the page without its other keys) is never written emptied: every
// write either keeps what the page draws or is refused with a clear text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::Opt;
using bridge::PdfComment;
using bridge::PdfDocumentInfo;
using bridge::PdfInkStroke;
using bridge::PdfNormRect;
using bridge::PdfRedaction;
using bridge::Str;

constexpr int kAddComment = 7, kAddInk = 10, kAddText = 12, kEditBlock = 19, kMerge = 29, kRedact = 39,
              kReorder = 43, kSaveBytes = 47;
constexpr const char* kRefusal = "deze pagina kan niet veilig worden opgeslagen: ";

Bytes nested_page() {
  return read_file(std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers/nested-page-dictionary.pdf");
}

// What an operation left: the reply of the step that changed the document
// and the handle of the document to save.
struct Done {
  Reply reply;
  u32 doc = 0;
};

Reply add_text(u32 doc, const std::string& line) {
  return call(kAddText, doc, u32{0}, 0.1f, 0.1f, List<Str>{Str(line)}, 24.f, 24.f, 28.f, u32{0xFF000000u}, false,
              false, false, Opt<Str>{}, Opt<Str>{}, Opt<Str>{Str("helvetica")});
}

TEST(PageAsRead, AWriteKeepsThePageOrIsRefused) {
  const struct {
    const char* name;
    std::function<Done(u32)> operation;
  } cases[] = {
      {"redaction",
       [](u32 doc) {
         return Done{call(kRedact, doc, List<PdfRedaction>{{0, PdfNormRect{0.7f, 0.8f, 0.2f, 0.1f}, false}}), doc};
       }},
      {"reorder", [](u32 doc) { return Done{call(kReorder, doc, List<u32>{0}), doc}; }},
      {"add text", [](u32 doc) { return Done{add_text(doc, "Nieuwe regel"), doc}; }},
      {"merge",
       [](u32 doc) {
         const Reply merged = call(kMerge, List<u32>{doc, doc});
         return Done{merged, merged.action == 0 ? merged.value<PdfDocumentInfo>().handle : 0};
       }},
      {"text edit",
       [](u32 doc) {
         // The page's own text is out of PDFium's sight: the line edited is
         // one added to it.
         const Reply added = add_text(doc, "Te wijzigen");
         if (added.action != 0) return Done{added, doc};
         for (const bridge::PdfTextBlock& block : answer<List<bridge::PdfTextBlock>>(call(kTextBlocks, doc, u32{0}))) {
           return Done{call(kEditBlock, doc, u32{0}, block.objects, Str("Gewijzigd"), Opt<bridge::PdfFallbackFont>{},
                            false, Opt<bridge::PdfLineLayout>{}),
                       doc};
         }
         ADD_FAILURE() << "no block to edit";
         return Done{added, doc};
       }},
      {"comment",
       [](u32 doc) {
         return Done{call(kAddComment, doc, u32{0}, 0.5f, 0.5f, Str("Een opmerking"), Opt<Str>{Str("Jan")}), doc};
       }},
      {"ink",
       [](u32 doc) {
         return Done{call(kAddInk, doc, u32{0}, PdfNormRect{0.1f, 0.5f, 0.5f, 0.2f},
                          List<PdfInkStroke>{PdfInkStroke{{0, 0.5f, 1, 0.5f}}}, u32{0xFF0000FFu}, 0.02f),
                     doc};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 doc = open_pdf(nested_page());
    const Done done = c.operation(doc);
    if (done.reply.action != 0) {
      EXPECT_EQ(done.reply.text().rfind(std::string("PDF-fout: ") + kRefusal, 0), 0u) << done.reply.text();
      continue;
    }
    const Reply saved = call(kSaveBytes, done.doc);
    if (saved.action != 0) {
      EXPECT_EQ(saved.text().rfind(std::string("PDF-fout: ") + kRefusal, 0), 0u) << saved.text();
      continue;
    }
    const std::string path = write_scratch("written.pdf", saved.value<Bytes>());
    EXPECT_EQ(run_tool("qpdf --check '" + path + "' >/dev/null 2>&1").status, 0);
    EXPECT_NE(run_tool("pdftotext '" + path + "' - 2>/dev/null").output.find("Hello world"), std::string::npos);
  }
}

}  // namespace
}  // namespace folvane::test
