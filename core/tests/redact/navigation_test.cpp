// What a redacted document keeps of its navigation: on a Ghostscript file
// with a two-level outline, page labels, named destinations and links, the
// outline items, destinations and internal links keep their count and
// target pages (read by qpdf --json), titles and names lose only the
// redacted word, a web link naming it goes, and the catalog's page mode,
// language and a packet rebuilt from the cleaned information stay.
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

TEST(RedactionNavigation, OutlinesDestinationsLabelsAndLinksSurvive) {
  start_engine();
  const Bytes original = fixture("navigation");
  const u32 doc = open_pdf(original);
  const List<PdfRedaction> marks = marks_for(doc, "Jansen");
  ASSERT_GE(marks.size(), 2u);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string before = write_scratch("navigation-before.pdf", original);
  const std::string after = saved_and_checked(doc, "navigation-after.pdf");
  const ToolResult compared = run_script("navigation_check.py", before, after, "Jansen");
  EXPECT_EQ(compared.status, 0) << compared.output;
  const std::string text = run_tool("pdftotext '" + after + "' - 2>&1").output;
  EXPECT_EQ(text.find("Illegal"), std::string::npos) << text;
  EXPECT_NE(text.find("Naar de bijlage"), std::string::npos) << text;

  // The packet is made from the cleaned information: the title lost the
  // word, the subject stays.
  QPDF pdf;
  pdf.processFile(after.c_str());
  QPDFObjectHandle xmp = pdf.getRoot().getKey("/Metadata");
  ASSERT_TRUE(xmp.isStream());
  const auto data = xmp.getStreamData(qpdf_dl_all);
  const std::string packet(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  EXPECT_NE(packet.find("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Offerte</rdf:li>"), std::string::npos)
      << packet;
  EXPECT_NE(packet.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Offerte</rdf:li>"), std::string::npos)
      << packet;
  EXPECT_EQ(packet.find("Jansen"), std::string::npos) << packet;
}

}  // namespace
}  // namespace folvane::test
