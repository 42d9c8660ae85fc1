// What a save writes after a merge: the merged file as the merge made it
// (not written once more by PDFium), the same at every save until the
// document changes; a note added after the merge is saved with it.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "print/hand_pdf.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kAddNote = 7, kMerge = 29, kSaveBytes = 47;

Bytes one_page(const std::string& text) {
  const std::string content = "BT /F1 20 Tf 20 200 Td (" + text + ") Tj ET";
  return hand_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 4 0 R >> >>"
      " /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

// The subtypes of the annotations of each page of the file.
std::vector<std::string> annotation_subtypes(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<std::string> out;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
    std::string subtypes;
    if (annots.isArray()) {
      for (QPDFObjectHandle a : annots.aitems()) subtypes += a.getKey("/Subtype").unparse();
    }
    out.push_back(subtypes);
  }
  return out;
}

TEST(MergedSave, WritesTheMergeAsMadeUntilTheDocumentChanges) {
  const u32 first = open_pdf(one_page("Eerste deel")), second = open_pdf(one_page("Tweede deel"));
  for (const bool noted : {false, true}) {
    SCOPED_TRACE(noted ? "a note added after the merge" : "saved right after the merge");
    const auto merged = answer<bridge::PdfDocumentInfo>(call(kMerge, List<u32>{first, second}));
    ASSERT_EQ(merged.pageCount, 2u);
    if (noted) {
      const Reply added = call(kAddNote, merged.handle, u32{1}, 0.5f, 0.5f, bridge::Str("Nagekeken"), bridge::Opt<bridge::Str>{});
      ASSERT_EQ(added.action, 0) << added.text();
    }
    const Bytes saved = answer<Bytes>(call(kSaveBytes, merged.handle));
    // The merge writes its file with a header of its own; PDFium's rewrite
    // has another.
    const std::string merge_header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + static_cast<long>(merge_header.size())) == merge_header,
              !noted);
    if (!noted) EXPECT_TRUE(answer<Bytes>(call(kSaveBytes, merged.handle)) == saved) << "a second save differs";
    const std::string path = write_scratch("samen-bewaard.pdf", saved);
    const ToolResult check = run_tool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string text = run_tool("pdftotext '" + path + "' -").output;
    EXPECT_NE(text.find("Eerste deel"), std::string::npos);
    EXPECT_NE(text.find("Tweede deel"), std::string::npos);
    EXPECT_EQ(annotation_subtypes(path), (std::vector<std::string>{"", noted ? "/Text" : ""}));
  }
}

}  // namespace
}  // namespace folvane::test
