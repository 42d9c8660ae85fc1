// A destination name tree of 1,500 leaves that share one /Names array of
// 1,500 pairs (2.25 million entries when each leaf is read on its own):
// the document merges with itself and is redacted, each leaf's array read
// once, and the merged file names each destination once.
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29;

Bytes shared_leaves_document() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = fixture_detail::add_text_page(pdf, "Jansen woont in Utrecht");
  QPDFObjectHandle shared = QPDFObjectHandle::newArray();
  for (int i = 0; i < 1500; ++i) {
    shared.appendItem(QPDFObjectHandle::newString("doel" + std::to_string(i)));
    QPDFObjectHandle dest = QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")});
    shared.appendItem(dest);
  }
  shared = pdf.makeIndirectObject(shared);
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  for (int i = 0; i < 1500; ++i) {
    QPDFObjectHandle leaf = QPDFObjectHandle::newDictionary();
    leaf.replaceKey("/Names", shared);
    leaf.replaceKey("/Limits", QPDFObjectHandle::parse("[(doel0) (doel999)]"));
    kids.appendItem(pdf.makeIndirectObject(leaf));
  }
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Kids", kids);
  QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
  names.replaceKey("/Dests", pdf.makeIndirectObject(tree));
  pdf.getRoot().replaceKey("/Names", names);
  return write_memory(pdf);
}

std::size_t destination_count(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  QPDFNameTreeObjectHelper tree(pdf.getRoot().getKey("/Names").getKey("/Dests"), pdf, false);
  std::size_t n = 0;
  for (const auto& entry : tree) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(SharedNameTreeLeaves, MergeAndRedactionReadEachLeafOnce) {
  start_engine();
  const Bytes original = shared_leaves_document();
  const u32 first = open_pdf(original), second = open_pdf(original);
  const Reply merged = call(kMerge, List<u32>{first, second});
  ASSERT_EQ(merged.action, 0) << merged.text();
  const std::string merged_path =
      write_scratch("gedeeld-samen.pdf", answer<Bytes>(call(kSaveBytes, answer<bridge::PdfDocumentInfo>(merged).handle)));
  EXPECT_EQ(run_tool("qpdf --check '" + merged_path + "'").status, 0);
  // Each document's 1,500 names, the second's under their new names.
  EXPECT_EQ(destination_count(merged_path), 3000u);

  const List<PdfRedaction> marks = marks_for(first, "Jansen");
  ASSERT_EQ(marks.size(), 1u);
  const Reply done = redact(first, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(first, "gedeeld-zwart.pdf");
  EXPECT_EQ(run_tool("pdftotext '" + after + "' -").output.find("Jansen"), std::string::npos);
}

}  // namespace
}  // namespace folvane::test
