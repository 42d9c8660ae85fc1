// Destinations renamed by a redaction keep every target: on a Ghostscript
// file whose destination names and outline titles hold the redacted words,
// the name tree is written anew sorted with right /Limits, a name that
// would meet another one gets one of its own, every outline item and link
// leads to the page it led to (qpdf --json, pdfinfo -dests and a reader's
// lookup), and titles lose only the occurrences the search finds: whole
// words for a whole-word search, keeping longer words and non-breaking
// spaces.
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

TEST(RenamedDestinations, KeepTheirTargetsAndNamesOfTheirOwn) {
  const Bytes original = fixture("renamed_destinations");
  const u32 doc = open_pdf(original);
  // "Compiler" by a whole-word search (not "Compilers"), and "Salsa" out of
  // "Salsa20" by a search inside words.
  List<PdfRedaction> marks = marks_for(doc, "compiler", true);
  ASSERT_EQ(marks.size(), 1u);
  const List<PdfRedaction> salsa = marks_for(doc, "salsa", false);
  ASSERT_EQ(salsa.size(), 1u);
  marks.push_back(salsa[0]);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string before = write_scratch("renamed-destinations-before.pdf", original);
  const std::string after = saved_and_checked(doc, "renamed-destinations-after.pdf");
  const ToolResult targets = run_script("destination_targets.py", before, after);
  EXPECT_EQ(targets.status, 0) << targets.output;

  QPDF pdf;
  pdf.processFile(after.c_str());
  std::vector<std::string> titles;
  for (QPDFOutlineObjectHelper& item : QPDFOutlineDocumentHelper(pdf).getTopLevelOutlines()) {
    titles.push_back(item.getTitle());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"options", "Configuration options", "20 in detail", "Twintig",
                                              "Compilers and the", "en\u00a0meer"}));
  std::vector<std::string> names;
  QPDFNameTreeObjectHelper tree(pdf.getRoot().getKey("/Names").getKey("/Dests"), pdf);
  for (const auto& [name, value] : tree) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"20", "20-2", "Configuration options", "options", "zeta"}));
}

}  // namespace
}  // namespace folvane::test
