// The fonts of merged forms: a document merged with itself renames the
// second copy's form fonts ("Helv" to "Helv_2") in the /DA strings and in
// every /DR they are looked up in, the fields' own too, so that a reader
// that draws the fields anew (/NeedAppearances) still shows the second
// copy's values; and a name holding "#" ("/#23SqtPy") is written as the PDF
// spells it. qpdf --check finds nothing to warn about, and poppler shows
// every copy's texts, without a word where it reads the source so.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "print/hand_pdf.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29, kSaveBytes = 47;

// A page with a line of text and a text field without an appearance of
// its own (the form asks for new appearances), both in the font named
// `font` as written ("/F2", "/#23SqtPy"): in the page's content, the form's
// /DR, the field's own /DR and both /DA strings.
Bytes form_in_font(const std::string& font) {
  const std::string content = "BT " + font + " 14 Tf 20 150 Td (Hallo) Tj ET";
  const std::string resources = "<< /Font << " + font + " 4 0 R >> >>";
  const std::string appearance = "(" + font + " 12 Tf 0 g)";
  return hand_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 6 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources " + resources +
          " /Contents 5 0 R /Annots [7 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Fields [7 0 R] /DR " + resources + " /DA " + appearance + " /NeedAppearances true >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (naam) /V (Jan) /Rect [20 50 200 80] /P 3 0 R /F 4 /DA " +
          appearance + " /DR " + resources + " >>",
  });
}

// The name a /DA string's font is looked up by: the token before the size
// and Tf, its "#xx" escapes read.
std::string font_of(const std::string& da) {
  std::istringstream in(da);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  if (tokens.size() < 3 || tokens[2] != "Tf") return {};
  std::string name;
  for (std::size_t i = 0; i < tokens[0].size(); ++i) {
    if (tokens[0][i] == '#' && i + 2 < tokens[0].size()) {
      name += static_cast<char>(std::stoi(tokens[0].substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      name += tokens[0][i];
    }
  }
  return name;
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(MergeFormFonts, SecondCopyKeepsItsFieldTextsAndNamesAsSpelled) {
  struct Case {
    const char* what;
    Bytes document;
    std::vector<std::string> words;  // shown once per copy
    // Poppler reads the font name of a /DA string without its escapes, so
    // it cannot find "/#23SqtPy" in the source either.
    bool poppler_quiet;
  };
  const Case cases[] = {
      {"a field with its own /DR", form_in_font("/F2"), {"Hallo", "Jan"}, true},
      {"a font named with #23", form_in_font("/#23SqtPy"), {"Hallo", "Jan"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = write_scratch("bron.pdf", c.document);
    const ToolResult source_check = run_tool("qpdf --check '" + source + "'");
    ASSERT_EQ(source_check.status, 0) << source_check.output;

    const u32 doc = open_pdf(c.document);
    const u32 merged = answer<bridge::PdfDocumentInfo>(call(kMerge, List<u32>{doc, doc})).handle;
    const std::string out = write_scratch("samen.pdf", answer<Bytes>(call(kSaveBytes, merged)));

    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;

    // Every field's font is where a reader looks it up: in the field's own
    // /DR when it has one, else in the form's.
    QPDF merged_pdf;
    merged_pdf.processFile(out.c_str());
    QPDFObjectHandle form = merged_pdf.getRoot().getKey("/AcroForm");
    int fields = 0;
    for (QPDFFormFieldObjectHelper& field : QPDFAcroFormDocumentHelper(merged_pdf).getFormFields()) {
      QPDFObjectHandle dict = field.getObjectHandle();
      const std::string font = font_of(field.getDefaultAppearance());
      QPDFObjectHandle resources = dict.hasKey("/DR") ? dict.getKey("/DR") : form.getKey("/DR");
      EXPECT_TRUE(resources.getKey("/Font").hasKey(font)) << font << " of " << field.getFullyQualifiedName();
      ++fields;
    }
    EXPECT_EQ(fields, 2);

    // The source as poppler reads it, and the merged file.
    const auto poppler = [](const std::string& file, std::string& words) {
      const std::string text_file = scratch_path("tekst.txt");
      const ToolResult text = run_tool("pdftotext '" + file + "' '" + text_file + "'");
      EXPECT_EQ(text.status, 0);
      const Bytes extracted = read_file(text_file);
      words.assign(extracted.begin(), extracted.end());
      return text.output;
    };
    std::string source_words, merged_words;
    const std::string source_said = poppler(source, source_words);
    if (c.poppler_quiet) ASSERT_EQ(source_said, "") << "the fixture";
    const std::string merged_said = poppler(out, merged_words);
    if (c.poppler_quiet) EXPECT_EQ(merged_said, "") << "poppler complains";
    for (const std::string& word : c.words) {
      EXPECT_EQ(occurrences(source_words, word), 1u) << word << " in:\n" << source_words;
      EXPECT_EQ(occurrences(merged_words, word), 2u) << word << " in:\n" << merged_words;
    }
  }
}

}  // namespace
}  // namespace folvane::test
