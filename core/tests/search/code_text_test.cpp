// The text of a composite font's codes where PDFium lists none: from its
// /ToUnicode CMap, else from the character set its predefined CMap's name
// tells.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "search/code_text.h"
#include "util/utf8_codec.h"

namespace folvane::search {
namespace {

// A /ToUnicode CMap as producers write it around its entries.
std::string cmap(const std::string& entries) {
  // The code space runs from <0000> to <FFFF>, so the codes in the entries are two octets wide.
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
         entries + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

TEST(CodeText, CodesReadByTheFontsToUnicodeElseByItsCMapsCharacterSet) {
  const struct {
    const char* what;
    const char* encoding;
    std::string to_unicode;  // entries; none: no /ToUnicode
    // The raw octets as a content stream would hold them. Codes with a zero octet are built with
    // an explicit length, since a plain literal would end at the zero.
    std::string code;
    // Worked values: in the bfrange <0024> <002B> <0041>, code 0026 lies 2 past the start, giving
    // 0041 + 2 = 0043, "C". In the array form 0012 takes the third text, where the pair D83D DE00
    // is U+1F600. Without /ToUnicode, the UTF-16 code D840 DC0B gives U+2000B.
    std::u32string text;
  } cases[] = {
      {"a bfchar entry", "/Identity-V", "1 beginbfchar <0041> <0058> endbfchar", std::string("\0\x41", 2), U"X"},
      {"counted on in a bfrange", "/Identity-V", "1 beginbfrange <0024> <002B> <0041> endbfrange",
       std::string("\0\x26", 2), U"C"},
      {"a bfrange of texts, one beyond the BMP", "/Identity-V",
       "1 beginbfrange <0010> <0012> [<0061> <0062> <D83DDE00>] endbfrange", std::string("\0\x12", 2), U"\U0001F600"},
      {"a ligature", "/Identity-H", "% comment <0000>\n1 beginbfchar <0003> <00660069> endbfchar",
       std::string("\0\x03", 2), U"fi"},
      {"a code no entry maps, Identity", "/Identity-V", "1 beginbfchar <0041> <0058> endbfchar",
       std::string("\0\x42", 2), U""},
      {"the ToUnicode first", "/UniJIS-UCS2-V", "1 beginbfchar <79D8> <0041> endbfchar", "\x79\xD8", U"A"},
      {"else UCS-2", "/UniJIS-UCS2-V", {}, "\x79\xD8", U"\u79D8"},
      {"UTF-16 beyond the BMP", "/UniJIS-UTF16-V", {}, "\xD8\x40\xDC\x0B", U"\U0002000B"},
      {"Shift-JIS", "/90ms-RKSJ-V", {}, "\x94\xE9", U"\u79D8"},
      {"EUC-JP", "/EUC-V", {}, "\xC8\xEB", U"\u79D8"},
      {"GBK", "/GBK-EUC-V", {}, "\xC3\xD8", U"\u79D8"},
      {"Big Five", "/ETen-B5-V", {}, "\xAF\xB5", U"\u79D8"},
      {"a byte Shift-JIS does not decode", "/90ms-RKSJ-V", {}, "\xFF", U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The document owns the stream made below and has to outlive the font's use of it, so each
    // case keeps its own.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font =
        QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type0 /Encoding ") + c.encoding + " >>");
    // Without entries the key is left out altogether, which is what sends the reading to the
    // character set named by /Encoding.
    if (!c.to_unicode.empty()) font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap(c.to_unicode)));
    const std::optional<CodeText> text = CodeText::of(font);
    // A reading exists even in the cases that expect empty text: a code without a text is not the
    // same as a font without a reading.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(util::to_utf8(text->text(c.code)), util::to_utf8(c.text));
  }
}

TEST(CodeText, ACodeThatDoesNotDecodeLeavesTheFontsNextCodesAsTheyRead) {
  // One reading decodes every code of the font, in the order shown.
  const std::optional<CodeText> text =
      CodeText::of(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /Encoding /90ms-RKSJ-V >>"));
  ASSERT_TRUE(text.has_value());
  // The lone lead byte must not be kept for the next call. If it were, the 94 that follows would
  // be taken as its second byte and the character after it would be lost.
  EXPECT_EQ(util::to_utf8(text->text("\x94")), "") << "a lead byte alone";
  EXPECT_EQ(util::to_utf8(text->text("\x94\xE9")), util::to_utf8(U"\u79D8"));
  EXPECT_EQ(util::to_utf8(text->text("\xFF")), "");
  EXPECT_EQ(util::to_utf8(text->text("\x82\xA0")), util::to_utf8(U"\u3042"));
  // A code of one byte reads in the same character set as the two-byte codes before it.
  EXPECT_EQ(util::to_utf8(text->text("A")), "A");
}

// None of these has a /ToUnicode, and Identity-V, V or a missing /Encoding is not taken to name a
// character set. The answer is then no reading at all, which a caller can tell apart from a
// reading that gives empty text.
TEST(CodeText, AFontThatTellsNoTextHasNone) {
  for (const char* font : {"<< /Subtype /Type0 /Encoding /Identity-V >>", "<< /Subtype /Type0 /Encoding /V >>",
                           "<< /Subtype /Type0 >>"}) {
    EXPECT_FALSE(CodeText::of(QPDFObjectHandle::parse(font)).has_value()) << font;
  }
}

}  // namespace
}  // namespace folvane::search
