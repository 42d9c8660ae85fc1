// The writes that copy a page through PDFium, list the pages through qpdf or
// read the whole file (adding text, a text edit, reordering, compressing and
// signing), on files whose structures are long or deep: a link whose /Next
// chain holds tens of thousands of actions or a million, an outline of a
// million items, a page tree tens of thousands of levels deep. Within the
// bounds merge and redaction apply, the write is done and the file checks
// clean; past them it is refused with the bound in Dutch, before the work
// starts, and the engine answers the next request. The files are written
// byte by byte (packed_file.h): no library walks them while they are made.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>

#include "fixtures/signing_pki.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "long_structures/packed_file.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::f32;
using bridge::Opt;
using bridge::PdfCompressed;
using bridge::PdfCompressLevel;
using bridge::PdfFallbackFont;
using bridge::PdfLineLayout;
using bridge::Str;

constexpr int kAddText = 12, kCompress = 16, kEditBlock = 19, kReorder = 43, kSaveBytes = 47, kSignPrepare = 57;

enum class Structure { action_chain, outline, deep_page_tree };
enum class Write { add_text, edit_text, reorder, compress, sign };

struct Case {
  Structure structure;
  int length;  // actions, items or levels
  Write write;
  // Empty: the write is done; else a part of the refusal's text.
  std::string refused_with;
};

const char* structure_name(Structure s) {
  const char* names[] = {"ActionChain", "Outline", "DeepPageTree"};
  return names[static_cast<int>(s)];
}

const char* write_name(Write w) {
  const char* names[] = {"AddText", "EditText", "Reorder", "Compress", "Sign"};
  return names[static_cast<int>(w)];
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << structure_name(c.structure) << " " << c.length << " " << write_name(c.write);
}

// Two A4 pages of Helvetica text ("Jansen woont hier", "Tweede pagina"),
// with the structure: a link on the first page whose action starts a /Next
// chain of `length` GoTo actions; an outline of `length` items in one /Next
// list; or beside the pages a branch of `length` empty page tree nodes, each
// the only kid of the one above (the page count stays right).
Bytes long_document(Structure structure, int length) {
  PackedFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int first = file.reserve();
  const int second = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const auto page = [&](int number, const std::string& text, const std::string& more) {
    const int content = file.add_stream("", "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET\n");
    file.set(number, "<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                         ref(font) + " >> >> /Contents " + ref(content) + more + " >>");
  };
  const std::string to_first = "[" + ref(first) + " /Fit]";
  std::string first_more, catalog_more, branch;

  if (structure == Structure::action_chain) {
    int next = 0;
    for (int i = 0; i < length; ++i) {
      next = file.add("<< /S /GoTo /D " + to_first + (next ? " /Next " + ref(next) : std::string()) + " >>");
    }
    const int link = file.add("<< /Type /Annot /Subtype /Link /Rect [72 600 300 650] /A " + ref(next) + " >>");
    first_more = " /Annots [" + ref(link) + "]";
  } else if (structure == Structure::outline) {
    const int root = file.reserve();
    const int base = file.reserve();  // items are numbered base .. base + length - 1
    for (int i = 1; i < length; ++i) file.reserve();
    for (int i = 0; i < length; ++i) {
      std::string item = "<< /Title (Hoofdstuk " + std::to_string(i + 1) + ") /Parent " + ref(root) + " /Dest " + to_first;
      if (i > 0) item += " /Prev " + ref(base + i - 1);
      if (i + 1 < length) item += " /Next " + ref(base + i + 1);
      file.set(base + i, item + " >>");
    }
    file.set(root, "<< /Type /Outlines /First " + ref(base) + " /Last " + ref(base + length - 1) + " /Count " +
                       std::to_string(length) + " >>");
    catalog_more = " /Outlines " + ref(root);
  } else {
    const int top = file.reserve();
    for (int i = 1; i < length; ++i) file.reserve();
    for (int i = 0; i < length; ++i) {
      const std::string kids = i + 1 < length ? "[" + ref(top + i + 1) + "]" : "[]";
      file.set(top + i, "<< /Type /Pages /Count 0 /Kids " + kids + " /Parent " + ref(i == 0 ? pages : top + i - 1) + " >>");
    }
    branch = " " + ref(top);
  }
  page(first, "Jansen woont hier", first_more);
  page(second, "Tweede pagina", "");
  file.set(pages, "<< /Type /Pages /Kids [" + ref(first) + " " + ref(second) + branch + "] /Count 2 >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + ref(pages) + catalog_more + " >>");
  return file.finish(catalog);
}

Bytes small_document() { return long_document(Structure::action_chain, 1); }

// The reply, waited for patiently: on a loaded machine the work on a file
// of a million objects takes its time.
Reply patient(int id, const Bytes& args) {
  auto reply = core().wait_reply(core().dispatch_async(id, args), std::chrono::minutes(10));
  if (!reply) throw std::runtime_error("no reply for id " + std::to_string(id));
  return *reply;
}

Bytes saved(u32 doc) { return answer<Bytes>(patient(kSaveBytes, CoreHarness::args(doc))); }

// The write on the document `doc` opened from `file`; on success the file
// it leaves and the text it must show.
struct Written {
  Reply reply;
  Bytes file;
  std::string shows;
};

Written run_write(Write write, u32 doc, const Bytes& file) {
  Written w;
  switch (write) {
    case Write::add_text:
      w.reply = patient(kAddText, CoreHarness::args(doc, u32{0}, f32{0.1f}, f32{0.1f}, List<Str>{"Hallo daar"}, f32{24},
                                                    f32{24}, f32{28}, u32{0xFF000000u}, false, false, false,
                                                    Opt<Str>{}, Opt<Str>{}, Opt<Str>{Str("Helvetica")}));
      w.shows = "Hallo daar";
      break;
    case Write::edit_text:
      w.reply = patient(kEditBlock, CoreHarness::args(doc, u32{0}, List<u32>{0}, Str("Nieuwe regel"),
                                                      Opt<PdfFallbackFont>{}, false, Opt<PdfLineLayout>{}));
      w.shows = "Nieuwe regel";
      break;
    case Write::reorder:
      w.reply = patient(kReorder, CoreHarness::args(doc, List<u32>{1, 0}));
      w.shows = "Tweede pagina";
      break;
    case Write::compress:
      w.reply = patient(kCompress, CoreHarness::args(file, PdfCompressLevel::standard));
      if (w.reply.action == 0) w.file = w.reply.value<PdfCompressed>().bytes;
      w.shows = "Jansen";
      return w;
    case Write::sign: {
      static const signing::Pki pki = signing::make_pki("P-256");
      w.reply = patient(kSignPrepare, CoreHarness::args(file, List<Bytes>{pki.leaf.der, pki.intermediate.der},
                                                        Opt<Str>{}, Opt<Str>{}, Opt<Str>{}));
      return w;  // the prepared file is not a whole signed file: only a refusal is checked
    }
  }
  if (w.reply.action == 0) w.file = saved(doc);
  return w;
}

class LongStructureWrites : public ::testing::TestWithParam<Case> {};

TEST_P(LongStructureWrites, AreDoneOrRefusedAndTheNextRequestAnswered) {
  const Case& c = GetParam();
  const Bytes file = long_document(c.structure, c.length);
  const u32 doc = open_pdf(file);
  ASSERT_NE(doc, 0u);
  const Written w = run_write(c.write, doc, file);
  if (c.refused_with.empty()) {
    ASSERT_EQ(w.reply.action, 0) << w.reply.text();
    if (c.write != Write::sign) {
      const std::string out = write_scratch("uitkomst.pdf", w.file);
      const ToolResult check = run_tool("qpdf --check '" + out + "'");
      EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
      // Read back by the engine: poppler's tools themselves run out of stack
      // along such a chain.
      const u32 back = open_pdf(w.file);
      ASSERT_NE(back, 0u);
      const auto hits = answer<List<bridge::PdfTextHit>>(patient(kFindText, CoreHarness::args(back, Str(w.shows), false)));
      ASSERT_FALSE(hits.empty()) << w.shows;
      EXPECT_EQ(hits.front().page, 0u) << w.shows;
    }
  } else {
    ASSERT_EQ(w.reply.action, 1) << "not refused";
    EXPECT_NE(w.reply.text().find(c.refused_with), std::string::npos) << w.reply.text();
  }

  const u32 next = open_pdf(small_document());
  ASSERT_NE(next, 0u);
  EXPECT_EQ(answer<List<bridge::PdfTextHit>>(call(kFindText, next, Str("Jansen"), false)).size(), 1u);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(structure_name(info.param.structure)) + std::to_string(info.param.length) +
         write_name(info.param.write);
}

constexpr const char* kTooManyActions = "meer dan 100.000 acties";
constexpr const char* kTooManyItems = "meer dan 100.000 items";
constexpr const char* kUnreadable = "geen geldig PDF-bestand";

INSTANTIATE_TEST_SUITE_P(All, LongStructureWrites,
                         ::testing::Values(
                             // PDFium copies the page for the rehearsal of the change,
                             // recursing along the chain.
                             Case{Structure::action_chain, 70'000, Write::add_text, ""},
                             Case{Structure::action_chain, 70'000, Write::edit_text, ""},
                             Case{Structure::action_chain, 100'000, Write::add_text, ""},
                             Case{Structure::action_chain, 1'000'000, Write::add_text, kTooManyActions},
                             Case{Structure::action_chain, 1'000'000, Write::edit_text, kTooManyActions},
                             // qpdf lists the pages by recursion.
                             Case{Structure::deep_page_tree, 30'000, Write::sign, kUnreadable},
                             Case{Structure::action_chain, 70'000, Write::sign, ""},
                             Case{Structure::outline, 1'000'000, Write::compress, kTooManyItems},
                             Case{Structure::outline, 1'000'000, Write::edit_text, kTooManyItems},
                             Case{Structure::outline, 1'000'000, Write::add_text, kTooManyItems},
                             Case{Structure::outline, 1'000'000, Write::reorder, kTooManyItems},
                             Case{Structure::outline, 100'000, Write::reorder, ""}),
                         case_name);

}  // namespace
}  // namespace folvane::test
