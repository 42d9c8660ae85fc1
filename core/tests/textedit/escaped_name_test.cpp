// A font resource whose name holds a space (/F#20A): the new line an edit
// writes names it as PDF spells it, so that poppler reads the line and finds
// no stray operator.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

Bytes escaped_font_name() {
  return read_file(std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers/textedit-escaped-font-name.pdf");
}

TEST(EscapedNames, AnEditedLineNamesItsFontAsWritten) {
  const struct {
    const char* name;
    std::function<Reply(u32)> edit;
  } cases[] = {
      {"block edit",
       [](u32 doc) {
         const List<PdfTextBlock> found = blocks(doc);
         EXPECT_EQ(found.size(), 1u);
         return edit_block(doc, 0, found.empty() ? List<u32>{} : found.front().objects, "Hallo wereld");
       }},
      {"object edit",
       [](u32 doc) {
         const List<PdfTextItem> found = items(doc);
         EXPECT_EQ(found.size(), 1u);
         return edit_object(doc, 0, found.empty() ? 0 : found.front().index, "Hallo wereld");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 doc = open_pdf(escaped_font_name());
    const Reply reply = c.edit(doc);
    ASSERT_EQ(reply.action, 0) << reply.text();
    const Bytes after = saved_bytes(doc);
    const std::string read = run_tool("pdftotext '" + write_scratch("edited.pdf", after) + "' - 2>&1").output;
    EXPECT_NE(read.find("Hallo wereld"), std::string::npos) << read;
    EXPECT_EQ(read.find("Hello world"), std::string::npos) << read;
    EXPECT_EQ(read.find("Unknown operator"), std::string::npos) << read;
    const std::string content = tool_on("qpdf --qdf --object-streams=disable {} -", after);
    EXPECT_NE(content.find("/F#20A "), std::string::npos);
    EXPECT_EQ(content.find("/F A"), std::string::npos);
  }
}

}  // namespace
}  // namespace folvane::test
