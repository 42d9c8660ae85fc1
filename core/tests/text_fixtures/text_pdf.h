// Small text PDFs made with qpdf for the tests of page text: standard fonts
// under fixed resource names, a form XObject with text and a small image, so
// that a test writes only the content stream of each page.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folvane::test {

// Resource names every page offers:
//   /F1 Helvetica   /F2 Helvetica-Bold   /F3 Times-Italic   /F4 Courier
//   /F5 ABCDEF+Arial (a subset tag on a font that is not embedded)
//   /F6 Helvetica with codes 128, 129 and 130 as the ligature ffi (U+FB03),
//       the non-breaking hyphen (U+2011) and the soft hyphen (U+00AD)
//   /F7, /F8, /F9 Georgia (not embedded) with a font descriptor: /StemV 130
//       (PDFium's weight 650), /StemV 140 (weight 700), and the ForceBold
//       and Italic flags
//   /F10 Helvetica whose code 65 ("A") reads as U+1D400, a character
//       beyond U+FFFF
//   /Fm1 a form XObject showing "In form" in Helvetica 12 at (0, 0)
//   /Im1 a 2 × 2 grey image
struct TextPage {
  TextPage() = default;
  TextPage(std::string page_content, std::string box = "[0 0 595 842]")  // NOLINT: implicit on purpose
      : content(std::move(page_content)), media_box(std::move(box)) {}
  TextPage(const char* page_content) : TextPage(std::string(page_content)) {}  // NOLINT

  std::string content;
  std::string media_box = "[0 0 595 842]";
  std::optional<std::string> crop_box;
  int rotate = 0;
};

inline std::vector<std::uint8_t> text_pdf(const std::vector<TextPage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  const auto font = [&](const char* base) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                          base + " /Encoding /WinAnsiEncoding >>"));
  };
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", font("Helvetica"));
  fonts.replaceKey("/F2", font("Helvetica-Bold"));
  fonts.replaceKey("/F3", font("Times-Italic"));
  fonts.replaceKey("/F4", font("Courier"));
  fonts.replaceKey("/F5", font("ABCDEF+Arial"));
  fonts.replaceKey("/F6", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                              "/WinAnsiEncoding /Differences [128 /ffi /uni2011 /uni00AD] >> >>")));

  const auto described = [&](const char* descriptor) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(
        std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Georgia /Encoding /WinAnsiEncoding /FontDescriptor "
                    "<< /Type /FontDescriptor /FontName /Georgia /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
                    "/Ascent 900 /Descent -200 /CapHeight 700 ") +
        descriptor + " >> >>"));
  };
  fonts.replaceKey("/F7", described("/Flags 34 /StemV 130"));
  fonts.replaceKey("/F8", described("/Flags 34 /StemV 140"));
  fonts.replaceKey("/F9", described("/Flags 262242 /StemV 80"));
  QPDFObjectHandle to_unicode = pdf.newStream(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Fv-Astral def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "1 beginbfchar <41> <D835DC00> endbfchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end");
  QPDFObjectHandle astral = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  astral.replaceKey("/ToUnicode", to_unicode);
  fonts.replaceKey("/F10", pdf.makeIndirectObject(astral));

  QPDFObjectHandle form = pdf.newStream("BT /F1 12 Tf 0 0 Td (In form) Tj ET");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 -5 100 20]"));
  QPDFObjectHandle form_resources = QPDFObjectHandle::newDictionary();
  form_resources.replaceKey("/Font", fonts);
  form.getDict().replaceKey("/Resources", form_resources);
  QPDFObjectHandle image = pdf.newStream(std::string("\x40\x80\xC0\xFF", 4));
  image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(2));
  image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(2));
  image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Fm1", form);
  xobjects.replaceKey("/Im1", image);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  resources.replaceKey("/XObject", xobjects);

  QPDFPageDocumentHelper doc(pdf);
  for (const TextPage& p : pages) {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse(p.media_box));
    if (p.crop_box) page.replaceKey("/CropBox", QPDFObjectHandle::parse(*p.crop_box));
    if (p.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(p.content));
    doc.addPage(pdf.makeIndirectObject(page), false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return std::vector<std::uint8_t>(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

// The same page as it is displayed, stored on a page turned by `rotate` (90,
// 180 or 270) whose box has its lower-left corner at (x0, y0): the content
// is carried into that page's user space, so the copy shows what the
// original shows.
inline TextPage turned_copy(const TextPage& page, int rotate, float x0 = 0, float y0 = 0) {
  const float w = 595, h = 842;  // the original's size: A4 portrait
  const auto num = [](float v) { return std::to_string(v); };
  std::string cm;
  std::string box;
  switch (rotate) {
    case 90:
      cm = "0 1 -1 0 " + num(h + x0) + " " + num(y0);
      box = "[" + num(x0) + " " + num(y0) + " " + num(x0 + h) + " " + num(y0 + w) + "]";
      break;
    case 180:
      cm = "-1 0 0 -1 " + num(w + x0) + " " + num(h + y0);
      box = "[" + num(x0) + " " + num(y0) + " " + num(x0 + w) + " " + num(y0 + h) + "]";
      break;
    default:  // 270
      cm = "0 -1 1 0 " + num(x0) + " " + num(w + y0);
      box = "[" + num(x0) + " " + num(y0) + " " + num(x0 + h) + " " + num(y0 + w) + "]";
      break;
  }
  TextPage copy;
  copy.content = "q " + cm + " cm\n" + page.content + "\nQ";
  copy.media_box = box;
  copy.rotate = rotate;
  return copy;
}

}  // namespace folvane::test
