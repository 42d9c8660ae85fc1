// Text added to one page of a document, or a block of it edited, changes
// that page alone: the document's file stays first and untouched and the
// change follows it as an update, wherever the page stands in the tree,
// whatever the page inherits, with the document's own font where the text
// uses it; a file that cannot take an update is written whole. Each
// result passes qpdf's check, and pdftotext reads the changed page as
// changed and every other page as it was.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "edit/add_text.h"
#include "edit/edit_fixtures.h"
#include "engine/engine_doc.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/tool_run.h"
#include "textedit/block_edit.h"

namespace folvane::test {
namespace {

constexpr int kPages = 7;
constexpr std::uint32_t kChanged = 5;

// Seven pages, page n showing "Pagina n", in the tree
// [ [p0 p1] p2 [ [p3 p4 p5] p6 ] ]. Page 0 has a Helvetica as its own
// resource; the others inherit a Courier from the root. With `c_count` the node
// of p3 to p5 says so, whatever it holds; `encrypted` protects the file
// with an owner password only.
Bytes nested_pages(std::optional<int> c_count = std::nullopt, bool encrypted = false) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle helvetica =
      pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  QPDFObjectHandle courier =
      pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"));
  const auto font_resources = [&](QPDFObjectHandle font) {
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary(), resources = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    return resources;
  };
  const auto node = [&](QPDFObjectHandle parent) {
    QPDFObjectHandle n = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Kids [] /Count 0 >>"));
    if (!parent.isNull()) {
      n.replaceKey("/Parent", parent);
      parent.getKey("/Kids").appendItem(n);
    }
    return n;
  };
  int next = 0;
  const auto page = [&](QPDFObjectHandle parent) {
    QPDFObjectHandle p = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 300] >>"));
    p.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                  &pdf, "BT /F1 14 Tf 30 250 Td (Pagina " + std::to_string(next) + ") Tj ET"));
    if (next++ == 0) p.replaceKey("/Resources", font_resources(helvetica));
    p.replaceKey("/Parent", parent);
    parent.getKey("/Kids").appendItem(p);
  };
  QPDFObjectHandle root = node(QPDFObjectHandle::newNull());
  root.replaceKey("/Resources", font_resources(courier));
  QPDFObjectHandle a = node(root);
  page(a);
  page(a);
  page(root);
  QPDFObjectHandle b = node(root), c = node(b);
  page(c);
  page(c);
  page(c);
  page(b);
  a.replaceKey("/Count", QPDFObjectHandle::newInteger(2));
  c.replaceKey("/Count", QPDFObjectHandle::newInteger(c_count.value_or(3)));
  b.replaceKey("/Count", QPDFObjectHandle::newInteger(4));
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(kPages));
  pdf.getRoot().replaceKey("/Pages", root);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  if (encrypted) writer.setR6EncryptionParameters("", "eigenaar", true, true, true, true, true, true,
                                                  qpdf_r3p_full, true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

std::string page_text(const Bytes& pdf, int page) {
  const std::string n = std::to_string(page + 1);
  return tool_output("pdftotext -f " + n + " -l " + n + " {} -", pdf).value_or("(pdftotext mislukt)");
}

// The objects a page's fonts name, as qpdf reads the file.
std::set<QPDFObjGen> fonts_of_page(const Bytes& pdf, std::uint32_t index) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("bewerkt", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().at(index);
  std::set<QPDFObjGen> fonts;
  for (auto [name, font] : page.getAttribute("/Resources", false).getKey("/Font").ditems()) {
    fonts.insert(font.getObjGen());
  }
  return fonts;
}

struct Change {
  const char* what;
  Bytes file;
  std::function<engine::Result<bool>(const pdfium::Pdfium&, engine::EngineDoc&)> run;
  const char* shown;       // what page 6 reads afterwards
  const char* gone;        // what it no longer reads, or none
  bool as_update;          // the file stays first, the change follows it
  bool own_font;           // the new text names page 0's Helvetica
};

engine::Result<bool> added(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::optional<std::string> own) {
  edit::TextRequest r;
  r.page = kChanged;
  r.x = 0.1f;
  r.y = 0.4f;
  r.lines = {"Toegevoegd"};
  r.size = r.baseline = 14;
  r.line_height = 16;
  r.builtin = "courier";
  r.doc_font = std::move(own);
  auto done = edit::add_text(api, doc, r);
  if (!done) return done.error();
  return true;
}

engine::Result<bool> edited(const pdfium::Pdfium& api, engine::EngineDoc& doc) {
  textedit::BlockEdit e;
  e.page = kChanged;
  e.objects = {0};
  e.text = "Bewerkt";
  auto done = textedit::edit_text_block_job(api, doc, e);
  if (!done) return done.error();
  return true;
}

TEST(PageUpdate, OnePageChangedFollowsTheFileAsAnUpdateOrTheFileIsWrittenWhole) {
  const auto add = [](const pdfium::Pdfium& api, engine::EngineDoc& doc) { return added(api, doc, std::nullopt); };
  const auto add_own = [](const pdfium::Pdfium& api, engine::EngineDoc& doc) { return added(api, doc, "Helvetica"); };
  const Change changes[] = {
      {"text added", nested_pages(), add, "Toegevoegd", nullptr, true, false},
      {"text added in the document's font", nested_pages(), add_own, "Toegevoegd", nullptr, true, true},
      {"a block edited", nested_pages(), edited, "Bewerkt", "Pagina 5", true, false},
      {"text added, a node counting a page too few", nested_pages(2), add, "Toegevoegd", nullptr, true,
       false},
      {"text added to an encrypted file", nested_pages(std::nullopt, true), add, "Toegevoegd", nullptr, false, false},
      {"a block edited in an encrypted file", nested_pages(std::nullopt, true), edited, "Bewerkt", "Pagina 5", false,
       false},
  };
  const pdfium::Pdfium& api = pdfium_api();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Bytes after;
    {
      std::lock_guard lock(pdfium::pdfium_mutex());
      api.FPDF_InitLibrary();
      auto doc = engine::load_document(api, c.file, std::nullopt);
      ASSERT_TRUE(doc);
      ASSERT_EQ(doc.value()->page_count(), kPages);
      auto done = c.run(api, *doc.value());
      ASSERT_TRUE(done) << done.error().detail();
      after = doc.value()->read_from_bytes();
    }
    ASSERT_GT(after.size(), c.file.size());
    EXPECT_EQ(std::equal(c.file.begin(), c.file.end(), after.begin()), c.as_update);
    const std::string path = write_scratch("pagina-update.pdf", after);
    const ToolResult check = run_tool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    for (int p = 0; p < kPages; ++p) {
      const std::string text = page_text(after, p);
      const std::string own = "Pagina " + std::to_string(p);
      if (p == static_cast<int>(kChanged)) {
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        if (c.gone) EXPECT_EQ(text.find(c.gone), std::string::npos) << text;
      } else {
        EXPECT_NE(text.find(own), std::string::npos) << p << ": " << text;
        EXPECT_EQ(text.find(c.shown), std::string::npos) << p << ": " << text;
      }
    }
    if (c.own_font) {
      // The page's Courier, and page 0's Helvetica object, not a copy.
      std::set<QPDFObjGen> fonts = fonts_of_page(c.file, kChanged);
      for (const QPDFObjGen& font : fonts_of_page(c.file, 0)) fonts.insert(font);
      EXPECT_EQ(fonts_of_page(after, kChanged), fonts);
    }
  }
}

}  // namespace
}  // namespace folvane::test
