// Documents for the redaction tests, made by the tests (reportlab, cairo,
// Ghostscript, qpdf), and the calls of redaction through the bridge.
#pragma once

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {

using bridge::Opt;
using bridge::PdfLock;
using bridge::PdfNormRect;
using bridge::PdfRedaction;
using bridge::PdfTextHit;
using bridge::Str;

// qpdf-built fixtures are written by the shared writer.
using fixture_detail::write_memory;

// A one-page document: the page dictionary and its content; `font_file`,
// when given, is embedded as the program of the font /F2.
inline Bytes one_page(const std::string& page_dictionary, const std::string& content, const std::string& font_file = "") {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse(page_dictionary);
  page.replaceKey("/Contents", pdf.newStream(content));
  if (!font_file.empty()) {
    QPDFObjectHandle program = pdf.newStream(font_file);
    program.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(font_file.size())));
    page.getKey("/Resources").getKey("/Font").getKey("/F2").getKey("/FontDescriptor").replaceKey("/FontFile2", program);
  }
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// A page of the size (points) with Helvetica as /F1.
inline std::string helvetica_page(int width = 595, int height = 842) {
  return "<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
         " /Encoding /WinAnsiEncoding >> >> >> >>";
}

inline constexpr int kRedact = 39, kSave = 46, kSaveBytes = 47, kGetMetadata = 24;

inline Reply redact(u32 doc, const List<PdfRedaction>& marks) { return call(kRedact, doc, marks); }

// The hits of the find for redaction, as marks: as the program makes them,
// each hit's rectangle marked as a hit's.
inline List<PdfRedaction> marks_for(u32 doc, const std::string& word, bool whole_words = false) {
  List<PdfRedaction> marks;
  for (const PdfTextHit& h : answer<List<PdfTextHit>>(call(kFindText, doc, Str(word), whole_words))) {
    marks.push_back({h.page, h.rect, true});
  }
  return marks;
}

// A rectangle in points of an unrotated A4 page (origin bottom-left) as a
// mark's fractions.
inline PdfRedaction a4_mark(float left, float bottom, float right, float top, u32 page = 0) {
  return {page, PdfNormRect{left / 595.f, 1 - top / 842.f, (right - left) / 595.f, (top - bottom) / 842.f}};
}

// The folder of this test's sources (the fixture scripts), absolute: the
// compiler may be handed relative paths.
inline std::string source_dir() { return std::string(FOLVANE_CORE_TESTS_DIR) + "/redact"; }

// The generated fixtures' folder: made once per process.
inline const std::string& fixture_dir() {
  static const std::string dir = [] {
    const std::string out = scratch_path("fixtures");
    run_tool("mkdir -p '" + out + "'");
    ToolResult r = run_tool("/usr/bin/python3 '" + source_dir() + "/make_fixtures.py' '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    r = run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dEmbedAllFonts=true -o '" + out +
                 "/ghost.pdf' -c '<< /NeverEmbed [] >> setdistillerparams' -f '" + source_dir() +
                 "/make_fixtures.ps'");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name : {"navigation", "renamed_destinations", "exact_hits"}) {
      r = run_tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o '" + out + "/" + name + ".pdf' '" +
                   source_dir() + "/" + name + ".ps'");
      EXPECT_EQ(r.status, 0) << r.output;
    }
    return out;
  }();
  return dir;
}

inline Bytes fixture(const std::string& name) { return read_file(fixture_dir() + "/" + name + ".pdf"); }

// Saves the open document to the scratch file `name`, checked by qpdf (a
// protected one with `password`, and refused without it); its path.
inline std::string saved_and_checked(u32 doc, const std::string& name, const std::string& password = "") {
  const std::string path = scratch_path(name);
  const Reply saved = call(kSave, doc, Str(path));
  EXPECT_EQ(saved.action, 0) << saved.text();
  const std::string pw = password.empty() ? "" : " --password='" + password + "'";
  const ToolResult check = run_tool("qpdf --check" + pw + " '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  if (!password.empty()) {
    EXPECT_NE(run_tool("qpdf --check '" + path + "'").status, 0) << "opens without its password";
  }
  return path;
}

// One of this test's scripts run on two files.
inline ToolResult run_script(const std::string& script, const std::string& before, const std::string& after,
                             const std::string& more = "") {
  return run_tool("/usr/bin/python3 '" + source_dir() + "/" + script + "' '" + before + "' '" + after + "' " + more);
}

// pdftotext's words with their boxes as fractions of the page as shown.
struct PlacedWord {
  std::string word;
  float x0, y0, x1, y1;
};
inline std::vector<PlacedWord> placed_words(const std::string& path, const std::string& password = {}) {
  const std::string pw = password.empty() ? "" : " -upw '" + password + "'";
  const std::string html = run_tool("pdftotext -bbox" + pw + " '" + path + "' -").output;
  const auto number = [&](std::size_t from, const char* key) {
    const std::size_t k = html.find(key, from);
    return k == std::string::npos ? 0.0f : std::stof(html.substr(k + std::strlen(key)));
  };
  const std::size_t page = html.find("<page ");
  const float width = number(page, "width=\""), height = number(page, "height=\"");
  std::vector<PlacedWord> out;
  for (std::size_t at = html.find("<word "); at != std::string::npos && width > 0 && height > 0;
       at = html.find("<word ", at + 1)) {
    const std::size_t open = html.find('>', at) + 1;
    out.push_back({html.substr(open, html.find("</word>", open) - open), number(at, "xMin=\"") / width,
                   number(at, "yMin=\"") / height, number(at, "xMax=\"") / width, number(at, "yMax=\"") / height});
  }
  return out;
}

// The decoded text of every object of the file.
inline std::vector<std::string> decoded_objects(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  std::vector<std::string> out;
  for (const auto& [og, entry] : pdf.getXRefTable()) {
    QPDFObjectHandle o = pdf.getObjectByObjGen(og);
    std::string text = o.unparseResolved();
    if (o.isStream()) {
      const auto data = o.getStreamData(qpdf_dl_all);
      text += std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    out.push_back(text);
  }
  return out;
}

// A 72 dpi gray render by pdftoppm: width, height and the pixels.
struct Gray {
  int w = 0, h = 0;
  std::string pixels;
};

inline Gray render(const std::string& path) {
  const std::string out = path + ".r";
  run_tool("pdftoppm -r 72 -gray -singlefile '" + path + "' '" + out + "'");
  std::ifstream in(out + ".pgm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  Gray g;
  in >> magic >> g.w >> g.h >> maxval;
  in.get();
  g.pixels.resize(static_cast<std::size_t>(g.w) * g.h);
  in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
  return g;
}

// An 8-bit gray image XObject of one value.
inline QPDFObjectHandle gray_image(QPDF& pdf, int width, int height, unsigned char value) {
  QPDFObjectHandle image = pdf.newStream(std::string(static_cast<std::size_t>(width) * height, static_cast<char>(value)));
  image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(width));
  image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(height));
  image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  return image;
}

}  // namespace folvane::test
