// Redaction proven with tools of its own: for documents that hold the word
// Jansen in every way a PDF can (text in forms, images, fake bold, Type3,
// subsets, patterns, a turned page, annotations, page extras, information,
// outline, destinations, links, XMP, a protected copy), the saved file is searched object by
// object, read by pdftotext, Ghostscript and Tesseract, and rendered. Also
// a letter-spaced code listing and a form that records the file it came from.
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <iostream>
#include <set>
#include <sstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

const std::string kWord = "jansen";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string hex(const std::string& s, bool wide) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (wide) out += "00";
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Whether text holds the word, literally or as hex (one or two bytes a
// letter), in any case.
bool holds_word(const std::string& text) {
  const std::string l = lower(text);
  std::string squeezed;
  for (char c : l) {
    if (!std::isspace(static_cast<unsigned char>(c))) squeezed += c;
  }
  return l.find(kWord) != std::string::npos || squeezed.find(hex(kWord, false)) != std::string::npos ||
         squeezed.find(hex(kWord, true)) != std::string::npos;
}

// A value without the word: each of its words that holds it loses it, and
// a word of nothing else goes with its space.
std::string without_word(const std::string& value) {
  std::istringstream in(value);
  std::string out, w;
  while (in >> w) {
    for (auto at = lower(w).find(kWord); at != std::string::npos; at = lower(w).find(kWord)) w.erase(at, kWord.size());
    if (w.empty()) continue;
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// The note fixture: a note over the word with a reply far away and a popup,
// and a FreeText whose appearance shows the word.
Bytes with_notes(const Bytes& base) {
  QPDF pdf;
  pdf.processMemoryFile("notes", reinterpret_cast<const char*>(base.data()), base.size());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  QPDFObjectHandle note = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Text /Rect [180 495 200 515] /Contents (Geheime notitie over Jansen) /NM (n1) >>"));
  QPDFObjectHandle reply = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Text /Rect [500 100 520 120] /Contents (Akkoord) /NM (n2) >>"));
  reply.replaceKey("/IRT", note);
  QPDFObjectHandle popup = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Popup /Rect [400 600 550 700] >>"));
  popup.replaceKey("/Parent", note);
  note.replaceKey("/Popup", popup);
  QPDFObjectHandle appearance = pdf.newStream("BT /Helv 10 Tf 2 4 Td (Jansen belt) Tj ET");
  appearance.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 20]"));
  appearance.getDict().replaceKey(
      "/Resources", QPDFObjectHandle::parse("<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
  QPDFObjectHandle freetext = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /FreeText /Rect [140 496 240 516] /Contents (Jansen belt) /DA (/Helv 10 Tf 0 g) >>"));
  freetext.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
  freetext.getKey("/AP").replaceKey("/N", appearance);
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  for (auto a : {note, reply, popup, freetext}) annots.appendItem(a);
  page.replaceKey("/Annots", annots);
  return write_memory(pdf);
}

// The information fixture with page extras and catalog XMP that name the word.
Bytes with_extras(const Bytes& base) {
  QPDF pdf;
  pdf.processMemoryFile("extras", reinterpret_cast<const char*>(base.data()), base.size());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  QPDFObjectHandle thumb = pdf.newStream("Jansen");
  thumb.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(6));
  thumb.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1));
  thumb.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  thumb.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  page.replaceKey("/Thumb", thumb);
  page.replaceKey("/PieceInfo", QPDFObjectHandle::parse("<< /Rapport << /Private (klant Jansen) >> >>"));
  page.replaceKey("/Metadata", pdf.newStream("<x:xmpmeta><dc:title>Pagina Jansen</dc:title></x:xmpmeta>"));
  QPDFObjectHandle xmp = pdf.newStream("<x:xmpmeta><dc:title>Offerte Jansen</dc:title></x:xmpmeta>");
  xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  pdf.getRoot().replaceKey("/Metadata", xmp);
  return write_memory(pdf);
}

// A code listing in the manner of pdfTeX: every letter of a token placed
// on a fixed pitch by TJ offsets (1.1 pt between letters at 8 pt), so that
// PDFium puts spaces between the letters while pdftotext reads the tokens.
Bytes spaced_listing() {
  const auto spaced = [](const std::string& token) {
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) out += std::string(i ? "-139(" : "(") + token[i] + ")";
    return out;
  };
  const auto line = [&](const std::vector<std::string>& tokens) {
    std::string out = "[";
    for (std::size_t i = 0; i < tokens.size(); ++i) out += (i ? "-700" : "") + spaced(tokens[i]);
    return out + "]TJ";
  };
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", QPDFObjectHandle::parse(
                                    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
  page.replaceKey("/Contents",
                  pdf.newStream("BT /F1 12 Tf 72 780 Td (Bovenaan staat gewoon tekst die blijft.) Tj ET\n"
                                "BT /F1 7.9701 Tf 100 500 Td " + line({"jansen", "=", "klant", "(", "x", ")", ";"}) +
                                " 0 -10 Td " + line({"return", "(", "jansen", "^", "u", ")", ";"}) + " 0 -10 Td " +
                                line({"for", "(", "int", "i", "=", "0", ";", "i", "<", "n", ")"}) + " ET\n" +
                                "BT /F1 12 Tf 72 60 Td (Onderaan staat ook tekst die blijft.) Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// The form fixture's form as pdfTeX writes an included page: with the
// included file's name and information.
Bytes with_included_file(const Bytes& base) {
  QPDF pdf;
  pdf.processMemoryFile("included", reinterpret_cast<const char*>(base.data()), base.size());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  for (auto [name, x] : page.getKey("/Resources").getKey("/XObject").ditems()) {
    x.getDict().replaceKey("/PTEX.FileName", QPDFObjectHandle::newString("./offertes/jansen-bouw.pdf"));
    x.getDict().replaceKey("/PTEX.PageNumber", QPDFObjectHandle::newInteger(1));
    x.getDict().replaceKey("/PTEX.InfoDict",
                           pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Offerte Jansen) >>")));
  }
  return write_memory(pdf);
}

struct Rendered {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  unsigned char at(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
};

// pdftoppm's grey render of the first page at the given resolution.
Rendered render(const std::string& pdf, int dpi, const std::string& password = {}) {
  const std::string out = pdf + "." + std::to_string(dpi);
  const std::string pw = password.empty() ? "" : " -upw '" + password + "'";
  EXPECT_EQ(run_tool("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + pw + " '" + pdf + "' '" + out + "'").status, 0);
  const Bytes pgm = read_file(out + ".pgm");
  Rendered r;
  std::size_t at = 0;
  int fields[3] = {};
  for (int f = 0; f < 4; ++f) {  // magic, width, height, maxval
    while (at < pgm.size() && std::isspace(pgm[at])) ++at;
    std::string token;
    while (at < pgm.size() && !std::isspace(pgm[at])) token += static_cast<char>(pgm[at++]);
    if (f > 0) fields[f - 1] = std::atoi(token.c_str());
  }
  ++at;
  r.width = fields[0];
  r.height = fields[1];
  if (r.width > 0 && r.height > 0 && pgm.size() >= at + static_cast<std::size_t>(r.width) * r.height) {
    r.grey.assign(pgm.begin() + static_cast<long>(at), pgm.begin() + static_cast<long>(at) + r.width * r.height);
  }
  return r;
}

struct Case {
  const char* name;
  std::vector<PdfRedaction> rects;  // marks beside the word's hits
  std::string password;             // opened with it, and the result must need it
  std::vector<std::string> pictured;  // words of a form the marks turn into a picture
};

// A rectangle in page fractions of the page as shown.
struct Frac {
  float x0, y0, x1, y1;
};

void check_case(const Case& c, const Bytes& original) {
  SCOPED_TRACE(c.name);
  const Opt<Str> password = c.password.empty() ? Opt<Str>{} : Opt<Str>{Str(c.password)};
  start_engine();
  const Reply opened = call(kOpenBytes, original, password);
  ASSERT_EQ(opened.action, 0) << opened.text();
  const u32 doc = opened.value<bridge::PdfDocumentInfo>().handle;
  List<PdfRedaction> marks = marks_for(doc, "Jansen");
  for (const PdfRedaction& r : c.rects) marks.push_back(r);
  ASSERT_FALSE(marks.empty());
  // What annotations the marks take away, in fractions, for the render check.
  const std::string before_path = write_scratch(std::string(c.name) + "-before.pdf", original);
  const Reply done = redact(doc, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  // qpdf accepts the file, a protected one with its password only.
  const std::string path = saved_and_checked(doc, std::string(c.name) + "-redacted.pdf", c.password);

  // No object in the cross-reference table holds the word, decoded.
  {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), c.password.empty() ? nullptr : c.password.c_str());
    for (const auto& [og, entry] : pdf.getXRefTable()) {
      QPDFObjectHandle o = pdf.getObjectByObjGen(og);
      std::string text = o.unparseResolved();
      if (o.isStream()) {
        try {
          const auto data = o.getStreamData(qpdf_dl_all);
          text += std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        } catch (const std::exception&) {
          const auto raw = o.getRawStreamData();
          text += std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        }
      }
      EXPECT_FALSE(holds_word(text)) << "object " << og.unparse(' ') << " holds the word: " << text.substr(0, 300);
    }
    // The catalog keeps its navigation and a packet made anew; nothing else.
    const std::set<std::string> allowed = {"/Type",       "/Pages",    "/Outlines", "/Names",
                                           "/Dests",      "/PageLabels", "/OpenAction", "/PageMode",
                                           "/PageLayout", "/ViewerPreferences", "/Lang", "/MarkInfo", "/Metadata",
                                           "/Extensions"};  // written with AES-256 protection
    for (const std::string& key : pdf.getRoot().getKeys()) EXPECT_TRUE(allowed.count(key)) << key;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle p = page.getObjectHandle();
      for (const char* key : {"/Thumb", "/PieceInfo", "/Metadata"}) EXPECT_FALSE(p.hasKey(key)) << key;
      std::set<QPDFObjGen> listed;
      QPDFObjectHandle annots = p.getKey("/Annots");
      if (!annots.isArray()) continue;
      for (auto a : annots.aitems()) listed.insert(a.getObjGen());
      for (auto a : annots.aitems()) {
        for (const char* key : {"/IRT", "/Popup", "/Parent"}) {
          if (a.hasKey(key)) {
            EXPECT_TRUE(listed.count(a.getKey(key).getObjGen())) << key << " points outside";
          }
        }
      }
    }
  }

  // Text extraction by poppler and by Ghostscript (which keeps repeats).
  const std::string pdftotext_pw = c.password.empty() ? "" : " -upw '" + c.password + "'";
  const std::string text = run_tool("pdftotext" + pdftotext_pw + " '" + path + "' -").output;
  EXPECT_EQ(lower(text).find(kWord), std::string::npos) << text;
  EXPECT_NE(text.find("Bovenaan staat gewoon tekst die blijft."), std::string::npos) << text;
  EXPECT_NE(text.find("Onderaan staat ook tekst die blijft."), std::string::npos) << text;
  // Every word away from the marks stays readable.
  {
    std::set<std::string> kept;
    for (const PlacedWord& w : placed_words(path, c.password)) kept.insert(w.word);
    for (const PlacedWord& w : placed_words(before_path, c.password)) {
      const bool marked = std::any_of(marks.begin(), marks.end(), [&](const PdfRedaction& m) {
        return w.x1 > m.rect.x && w.x0 < m.rect.x + m.rect.w && w.y1 > m.rect.y && w.y0 < m.rect.y + m.rect.h;
      });
      const bool pictured = std::find(c.pictured.begin(), c.pictured.end(), w.word) != c.pictured.end();
      if (!marked && !pictured && !holds_word(w.word)) {
        EXPECT_TRUE(kept.count(w.word)) << "lost the unmarked word " << w.word;
      }
    }
  }
  const std::string gs_pw = c.password.empty() ? "" : " -sPDFPassword='" + c.password + "'";
  const std::string gs_text =
      run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite" + gs_pw + " -o - '" + path + "'").output;
  EXPECT_EQ(lower(gs_text).find(kWord), std::string::npos) << gs_text;

  // Tesseract finds no word in any image of the file.
  const std::string images = scratch_path(std::string(c.name) + "-img");
  run_tool("pdfimages -png" + pdftotext_pw + " '" + path + "' '" + images + "'");
  const std::string ocr = run_tool("for f in '" + images + "'-*.png; do [ -e \"$f\" ] && tesseract \"$f\" - 2>/dev/null; done").output;
  EXPECT_EQ(lower(ocr).find(kWord), std::string::npos) << ocr;
  EXPECT_EQ(lower(ocr).find("jans"), std::string::npos) << ocr;

  // Inside each mark of the first page it is black; outside the marks (grown 6 pt) and
  // the annotations they took, it looks as before.
  const Rendered after = render(path, 72, c.password);
  const Rendered before = render(before_path, 72, c.password);
  ASSERT_GT(after.width, 0);
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  std::vector<Frac> skipped;
  const float gx = 6.f / static_cast<float>(after.width), gy = 6.f / static_cast<float>(after.height);
  for (const PdfRedaction& m : marks) {
    if (m.page != 0) continue;  // only the first page is drawn
    const int x0 = static_cast<int>(std::ceil(m.rect.x * after.width)) + 2;
    const int x1 = static_cast<int>(std::floor((m.rect.x + m.rect.w) * after.width)) - 2;
    const int y0 = static_cast<int>(std::ceil(m.rect.y * after.height)) + 2;
    const int y1 = static_cast<int>(std::floor((m.rect.y + m.rect.h) * after.height)) - 2;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) ASSERT_LT(after.at(x, y), 40) << "not black at " << x << "," << y;
    }
    skipped.push_back({m.rect.x - gx, m.rect.y - gy, m.rect.x + m.rect.w + gx, m.rect.y + m.rect.h + gy});
  }
  // The annotations a mark touched (their rectangles, in fractions).
  {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(before_path.c_str(), c.password.empty() ? nullptr : c.password.c_str());
    QPDFObjectHandle annots = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Annots");
    if (annots.isArray()) {
      for (auto a : annots.aitems()) {
        auto r = a.getKey("/Rect").getArrayAsVector();
        if (r.size() != 4) continue;
        const float l = static_cast<float>(r[0].getNumericValue()) / 595.f, rt = static_cast<float>(r[2].getNumericValue()) / 595.f;
        const float t = 1 - static_cast<float>(r[3].getNumericValue()) / 842.f, b = 1 - static_cast<float>(r[1].getNumericValue()) / 842.f;
        for (const PdfRedaction& m : marks) {
          if (std::min(rt, m.rect.x + m.rect.w) > std::max(l, m.rect.x) && std::min(b, m.rect.y + m.rect.h) > std::max(t, m.rect.y)) {
            skipped.push_back({l, t, rt, b});
          }
        }
      }
    }
  }
  int differing = 0;
  for (int cy = 0; cy + 6 <= after.height; cy += 6) {
    for (int cx = 0; cx + 6 <= after.width; cx += 6) {
      const float fx0 = static_cast<float>(cx) / after.width, fx1 = static_cast<float>(cx + 6) / after.width;
      const float fy0 = static_cast<float>(cy) / after.height, fy1 = static_cast<float>(cy + 6) / after.height;
      const bool near_mark = std::any_of(skipped.begin(), skipped.end(), [&](const Frac& s) {
        return fx1 > s.x0 && fx0 < s.x1 && fy1 > s.y0 && fy0 < s.y1;
      });
      if (near_mark) continue;
      int sum_before = 0, sum_after = 0;
      for (int y = cy; y < cy + 6; ++y) {
        for (int x = cx; x < cx + 6; ++x) {
          sum_before += before.at(x, y);
          sum_after += after.at(x, y);
        }
      }
      if (std::abs(sum_before - sum_after) / 36 > 40) {
        ++differing;
        if (differing <= 5) std::cout << c.name << ": cell at " << cx << "," << cy << " differs\n";
      }
    }
  }
  EXPECT_LE(differing, 3) << "cells outside the marks changed";

  // The information loses the word and keeps the rest.
  const std::string info = run_tool("pdfinfo" + pdftotext_pw + " '" + path + "'").output;
  const std::string info_before = run_tool("pdfinfo" + pdftotext_pw + " '" + before_path + "'").output;
  EXPECT_EQ(lower(info).find(kWord), std::string::npos) << info;
  for (const char* key : {"Title", "Subject", "Keywords", "Author", "Creator"}) {
    const std::string was = pdfinfo_field(info_before, key);
    EXPECT_EQ(pdfinfo_field(info, key), without_word(was)) << key;
  }

  if (!c.password.empty()) {
    const std::string was = run_tool("qpdf --show-encryption --password='" + c.password + "' '" + before_path + "'").output;
    const std::string now = run_tool("qpdf --show-encryption --password='" + c.password + "' '" + path + "'").output;
    const auto line = [](const std::string& s, const std::string& key) {
      const auto at = s.find(key);
      return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
    };
    EXPECT_EQ(line(now, "R = "), line(was, "R = "));
    EXPECT_EQ(line(now, "P = "), line(was, "P = "));
    EXPECT_FALSE(line(now, "R = ").empty()) << now;
  }
}

Bytes protected_copy(const Bytes& plain) {
  const std::string in = write_scratch("plain-for-lock.pdf", plain);
  const std::string out = scratch_path("protected.pdf");
  const ToolResult r = run_tool("qpdf --encrypt geheim1 eigenaar2 256 --print=low --extract=n -- '" + in + "' '" + out + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return read_file(out);
}

TEST(RedactionLeaks, NoToolFindsTheWordAndTheRestStays) {
  const Case cases[] = {
      {"form", {}, {}, {"Klant", "betaalt"}},
      {"image", {a4_mark(100, 450, 460, 540)}, {}, {}},
      {"logo", {a4_mark(100, 450, 460, 540)}, {}, {}},
      {"fakebold", {}, {}, {}},
      {"line", {}, {}, {}},
      {"info", {}, {}, {}},
      {"gradient", {a4_mark(150, 300, 330, 345)}, {}, {}},
      {"notes", {}, {}, {}},
      {"cairo", {}, {}, {}},
      {"navigation", {}, {}, {}},
      {"listing", {}, {}, {}},
      {"included", {}, {}, {"Klant", "betaalt"}},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    Bytes bytes = name == "listing" ? spaced_listing() : fixture(name == "included" ? "form" : name);
    if (name == "notes") bytes = with_notes(bytes);
    if (name == "info") bytes = with_extras(bytes);
    if (name == "included") bytes = with_included_file(bytes);
    check_case(c, bytes);
  }
}

TEST(RedactionLeaks, GhostscriptFontsPatternAndTurnedPage) {
  // The page is shown turned a quarter clockwise, so a page point (X, Y)
  // shows at (Y / 842, X / 595) of the shown page. The Type3 word is drawn
  // as boxes PDFium cannot read as text, so it is marked by hand where it
  // shows: page space (100, 400) to about (200, 416).
  const PdfRedaction type3{0, PdfNormRect{395.f / 842.f, 95.f / 595.f, 27.f / 842.f, 112.f / 595.f}};
  check_case({"ghost", {type3}, {}, {}}, fixture("ghost"));
}

TEST(RedactionLeaks, ProtectedCopyStaysProtected) {
  check_case({"protected", {}, "geheim1", {}}, protected_copy(with_extras(fixture("info"))));
}

}  // namespace
}  // namespace folvane::test
