// The content reader against qpdf's content parser: on tricky tokens and on
// every page and form of real files (Debian's manuals, a reportlab file, a
// ps2pdf man page, the reproducers), both give the same operators and
// operands, each at the same place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "contentcut/content_items.h"
#include "fixtures/debian_manuals.h"
#include "fixtures/tool_run.h"

namespace folvane::contentcut {
namespace {

// The loop variable is unsigned because a negative char would be widened to a value like ffffff80,
// of which the buffer keeps only "ff". Three chars hold two digits and the terminator.
std::string hex_of(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// Ten significant digits hide differences in the last bits between two ways of parsing the same
// number, and .5 and 0.50 both give 0.5.
std::string number_of(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The value as both readers can tell it (their reading methods share
// their names).
template <typename Object>
std::string told(Object o) {
  // A letter in front keeps types apart that would otherwise look alike: the integer 1 becomes
  // "i1", the real 1.0 "r1", the name /Tj "n/Tj" and the operator Tj "oTj". Arrays and
  // dictionaries call this function again for their contents.
  if (o.isNull()) return "null";
  if (o.isBool()) return o.getBoolValue() ? "true" : "false";
  if (o.isInteger()) return "i" + std::to_string(o.getIntValue());
  if (o.isReal()) return "r" + number_of(o.getNumericValue());
  if constexpr (std::is_same_v<Object, ContentObject>) {
    // Whether it shows nothing, told without decoding, agrees with its bytes.
    if (o.isString() && o.isEmptyString() != o.getStringValue().empty()) return "emptiness misjudged";
  }
  if (o.isString()) return "s" + hex_of(o.getStringValue());
  if (o.isName()) return "n" + o.getName();
  if (o.isOperator()) return "o" + o.getOperatorValue();
  if (o.isArray()) {
    std::string out = "[";
    for (auto item : o.getArrayAsVector()) out += told(item) + " ";
    return out + "]";
  }
  std::map<std::string, std::string> keys;  // sorted as qpdf keeps them, a null value as none
  if constexpr (std::is_same_v<Object, ContentObject>) {
    if (o.isInlineImage()) return "img" + hex_of(std::string(o.text()));
    if (!o.isDictionary()) return "?";
    // Members alternate between key and value; the bound i + 1 skips a key left without a value.
    for (std::size_t i = 0; i + 1 < o.members().size(); i += 2) {
      // Erasing first lets the last entry for a repeated key decide, even when it is null: << /A 1
      // /A null >> ends without /A.
      keys.erase(o.members()[i].getName());
      if (!o.members()[i + 1].isNull()) keys[o.members()[i].getName()] = told(o.members()[i + 1]);
    }
  } else {
    QPDFObjectHandle handle = o;
    if (handle.isInlineImage()) return "img" + hex_of(handle.getInlineImageValue());
    if (!handle.isDictionary()) return "?";
    for (const std::string& key : handle.getKeys()) keys[key] = told(handle.getKey(key));
  }
  std::string out = "<<";
  for (const auto& [key, value] : keys) out += key + " " + value + " ";
  return out + ">>";
}

// qpdf calls handleObject once for each operand or operator, with a whole array or dictionary as
// one object. The overload with offset and length is used so that the place can be compared too.
class QpdfItems : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<std::string> items;
  void handleObject(QPDFObjectHandle o, size_t offset, size_t length) override {
    items.push_back(std::to_string(offset) + "+" + std::to_string(length) + " " + told(o));
  }
  void handleEOF() override {}
};

// Each item as "offset+length value"; none when the content is not read.
std::optional<std::vector<std::string>> by_qpdf(QPDF& pdf, const std::string& content) {
  QpdfItems collected;
  try {
    // A throw can come after some items were collected. Those are discarded, so the answer is
    // either the full list or none.
    QPDFObjectHandle::parseContentStream(QPDFObjectHandle::newStream(&pdf, content), &collected);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return collected.items;
}

// Writes items exactly as by_qpdf does, so the two answers can be compared directly with ==.
std::optional<std::vector<std::string>> by_reader(const std::string& content) {
  auto items = parse_content_items(content);
  if (!items) return std::nullopt;
  std::vector<std::string> out;
  for (const ContentItem& item : *items) {
    out.push_back(std::to_string(item.offset) + "+" + std::to_string(item.length) + " " + told(item.object));
  }
  return out;
}

// One document shared by the cases: by_qpdf needs an owner for the streams it makes, and their
// content does not depend on what the document already holds.
QPDF& scratch_pdf() {
  static QPDF pdf;
  static bool made = false;
  if (!made) {
    pdf.setSuppressWarnings(true);
    pdf.emptyPDF();
    made = true;
  }
  return pdf;
}

TEST(ContentTokens, TrickyTokensReadAsQpdfReadsThem) {
  using namespace std::string_literals;
  // Content with a NUL byte needs the s suffix, since a plain literal would end there. In the last
  // case "\0" and "6 re" are separate literals because "\06" would be read as a single octal
  // escape.
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"numbers of every spelling", "1 -2 +3 .5 -.0 4. 0.25 -0.125 007 +.75 1.0 cm"},
      {"words that are not numbers", "1.2.3 - + . 1e5 -x T* ' \" d0 d1"},
      {"keywords", "true false null BX EX"},
      {"literal strings with escapes", "(a\\(b\\)c\\\\ \\n\\r\\t\\b\\f\\101\\0\\12z\\q) Tj"},
      {"nested parentheses and a continued line", "(a (b (c)) d\\\ne) Tj"},
      {"line ends inside a string", "(one\rtwo\r\nthree\nfour) Tj"},
      {"strings that show nothing and strings that only seem to",
       "() Tj (\\\n) Tj (\\\r\n) Tj <> Tj < \n> Tj (\r) Tj (\\\n\\\r) Tj (\\\nx) Tj (\\0) Tj < 0> Tj"},
      {"hex strings with spaces and an odd digit", "<48 65\n6C6c 6> Tj <> Tj <0> Tj"},
      {"names with #xx", "/A#20B /C#2F /Plain /#41 /#e9t#C3#A9 / gs"},
      {"arrays nested and TJ", "[(a) -120 (b) [1 [2]] /N] TJ [] TJ"},
      {"arrays and dictionaries nested at several depths, side by side",
       "[[1 [2 3]] [4] [[5] 6] <</A [7 [8]] /B <</C [9]>> >>] TJ [10 [11]] TJ"},
      {"a dictionary for marked content", "/Span << /ActualText (x) /MCID 3 /Sub << /K [1 2] >> >> BDC EMC"},
      {"comments", "% a comment\n1 0 0 1 0 0 cm % another\r(not % a comment) Tj %last"},
      {"tokens without spaces", "q 1 0 0 1 72 700 cm/Im1 Do Q[(a)-5(b)]TJ<<>>BDC(x)Tj/F1 12 Tf"},
      {"an inline image with EI inside its data",
       std::string("q BI /W 4 /H 1 /BPC 8 /CS /G ID ") + "xEIy" + "\nEI Q"},
      {"an inline image with binary data",
       "BI /W 3 /H 1 /BPC 8 /CS /RGB ID \x01\x02 EI\xff\xfe\x00\x80\x81\x82 \n EI\nQ"s},
      {"an inline image at the end", "BI /W 1 /H 1 /BPC 1 /IM true ID \x80\nEI"},
      {"whitespace of every kind", "1\t2\f3\r4\n5 \0" "6 re"s},
  };
  for (const auto& c : cases) {
    const auto qpdf = by_qpdf(scratch_pdf(), c.content);
    // Two empty answers would compare equal, so a case qpdf cannot read has to fail here instead
    // of passing below.
    ASSERT_TRUE(qpdf) << c.what;
    EXPECT_EQ(by_reader(c.content), qpdf) << c.what;
  }
}

TEST(ContentTokens, BrokenContentIsNotRead) {
  // In order: a string, an array and a dictionary that never close, a digit that is not hex, an
  // inline image without EI, and a closing bracket that nothing opened. The reader must refuse the
  // whole content, not return the part before the fault.
  for (const char* content : {"(no end Tj", "[1 2 TJ", "<< /A 1 BDC", "<4G> Tj", "BI /W 1 ID xxxx", "1 ] 2"}) {
    EXPECT_FALSE(parse_content_items(content)) << content;
  }
}

// Every page's content and every form's of the file.
std::vector<std::string> contents_of(QPDF& pdf) {
  std::vector<std::string> out;
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    if (auto content = page_content(page)) out.push_back(*content);
  }
  // Going through all objects finds forms at any nesting depth, without following the resources of
  // pages or of other forms.
  for (QPDFObjectHandle o : pdf.getAllObjects()) {
    if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    // A form whose data cannot be decoded is skipped, as neither reader would have content to
    // compare.
    try {
      auto data = o.getStreamData(qpdf_dl_generalized);
      out.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception&) {
    }
  }
  return out;
}

TEST(ContentTokens, RealFilesReadAsQpdfReadsThem) {
  const std::string dir = test::scratch_path("content-tokens");
  std::filesystem::create_directories(dir);
  std::map<std::string, bridge::Bytes> files = test::manual_pdfs(dir);
  const std::string made = dir + "/reportlab.pdf";
  std::ofstream(dir + "/made.py") << R"PY(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1])
t = c.beginText(50, 800)
t.setFont("Helvetica", 10)
t.textLine("Regel (met) haakjes \\ en \u00e9\u00e8n teken")
t.setCharSpace(0.5)
t.setWordSpace(2)
t.textLine("nog een")
c.drawText(t)
c.rect(10, 10, 50, 50, fill=1)
c.showPage()
c.save()
)PY";
  // Python's error output is joined to its standard output so that a failure message shows the
  // traceback.
  const test::ToolResult reportlab = test::run_tool("/usr/bin/python3 '" + dir + "/made.py' '" + made + "' 2>&1");
  ASSERT_EQ(reportlab.status, 0) << reportlab.output;
  files["reportlab"] = test::read_file(made);
  for (const auto& entry : std::filesystem::directory_iterator(std::string(FOLVANE_CORE_TESTS_DIR) + "/reproducers")) {
    if (entry.path().extension() == ".pdf") files[entry.path().filename()] = test::read_file(entry.path());
  }
  for (const auto& [name, bytes] : files) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(name.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t read = 0;
    // The contents are copied into a list before the loop starts, so the streams by_qpdf adds to
    // `pdf` are not picked up as further content.
    for (const std::string& content : contents_of(pdf)) {
      const auto qpdf = by_qpdf(pdf, content);
      // Content qpdf refuses gives nothing to compare with. The count checked after the loop
      // ensures that skipping cannot leave a file without a single comparison.
      if (!qpdf) continue;
      const auto ours = by_reader(content);
      ASSERT_TRUE(ours) << name << ": a content qpdf reads is not read";
      // Equal sizes must be settled first because the loop indexes both lists with the same i.
      // ASSERT stops the test at the first differing item, since one early shift would make all
      // later ones differ as well.
      ASSERT_EQ(ours->size(), qpdf->size()) << name;
      for (std::size_t i = 0; i < ours->size(); ++i) ASSERT_EQ((*ours)[i], (*qpdf)[i]) << name << " item " << i;
      ++read;
    }
    EXPECT_GT(read, 0u) << name;
  }
}

}  // namespace
}  // namespace folvane::contentcut
