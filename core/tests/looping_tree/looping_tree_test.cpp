// Every command that copies, moves or rewrites pages, on a document whose
// page tree leads back to itself (a page that is its own parent, or a pages
// node whose parent is its own page): each ends, either refused with the
// unreadable-document text or with a file qpdf checks, and the engine goes
// on answering. PDFium's page copy never ends on such a tree, so the check
// must come before any page is copied.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::f32;
using bridge::Opt;
using bridge::PdfCompressed;
using bridge::PdfCompressLevel;
using bridge::PdfDocumentInfo;
using bridge::PdfFallbackFont;
using bridge::PdfInkStroke;
using bridge::PdfLineLayout;
using bridge::PdfNormRect;
using bridge::Str;

constexpr const char* kLoopRefused = "PDF-fout: geen geldig PDF-bestand, of het bestand is beschadigd";
constexpr int kAddImage = 9, kAddInk = 10, kAddText = 12, kCompress = 16, kEditObject = 18, kEditBlock = 19,
              kMerge = 29, kRemoveObjects = 41, kReorder = 43, kSaveBytes = 47;

enum class Loop { page_is_own_parent, pages_node_under_its_page };

// Two pages of Helvetica text whose tree loops through the first page.
Bytes looping_tree(Loop loop) {
  const Bytes plain = text_pdf({"BT /F1 24 Tf 72 720 Td (Een lus) Tj ET", "BT /F1 24 Tf 72 720 Td (Tweede) Tj ET"});
  QPDF pdf;
  pdf.processMemoryFile("lus", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
  if (loop == Loop::page_is_own_parent) {
    page.replaceKey("/Parent", page);
  } else {
    page.getKey("/Parent").replaceKey("/Parent", page);
  }
  return fixture_detail::write_memory(pdf);
}

// The reply, waited for a generous minute: a command that never ends holds
// the engine thread and every call after it, so the process ends here,
// naming the command.
Reply watched(const std::string& what, int id, const Bytes& args) {
  const auto reply = core().wait_reply(core().dispatch_async(id, args), std::chrono::minutes(1));
  if (!reply) {
    std::fprintf(stderr, "%s: no answer within a minute\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(1);
  }
  return *reply;
}

struct Command {
  std::string name;
  int id;
  // The arguments for the open document and its file.
  std::function<Bytes(u32 doc, const Bytes& file)> args;
  // The file a success leaves (by default the document as saved).
  std::function<Bytes(u32 doc, const Reply&)> result;
};

Bytes saved_document(u32 doc) { return answer<Bytes>(watched("opslaan", kSaveBytes, CoreHarness::args(doc))); }

const std::vector<Command>& commands() {
  const auto of_document = [](u32 doc, const Reply&) { return saved_document(doc); };
  static const std::vector<Command> list = {
      {"tekstblok bewerken", kEditBlock,
       [](u32 doc, const Bytes&) {
         return CoreHarness::args(doc, u32{0}, List<u32>{0}, Str("Nieuw"), Opt<PdfFallbackFont>{}, false,
                                  Opt<PdfLineLayout>{});
       },
       of_document},
      {"tekstobject bewerken", kEditObject,
       [](u32 doc, const Bytes&) {
         return CoreHarness::args(doc, u32{0}, u32{0}, Str("Nieuw"), Opt<PdfFallbackFont>{});
       },
       of_document},
      {"tekst verwijderen", kRemoveObjects,
       [](u32 doc, const Bytes&) { return CoreHarness::args(doc, u32{0}, List<u32>{0}); }, of_document},
      {"tekst toevoegen", kAddText,
       [](u32 doc, const Bytes&) {
         return CoreHarness::args(doc, u32{0}, f32{0.1f}, f32{0.1f}, List<Str>{"Hallo"}, f32{24}, f32{24}, f32{28},
                                  u32{0xFF000000u}, false, false, false, Opt<Str>{}, Opt<Str>{},
                                  Opt<Str>{Str("Helvetica")});
       },
       of_document},
      {"samenvoegen", kMerge, [](u32 doc, const Bytes&) { return CoreHarness::args(List<u32>{doc, doc}); },
       [](u32, const Reply& r) { return saved_document(r.value<PdfDocumentInfo>().handle); }},
      {"inkt toevoegen", kAddInk,
       [](u32 doc, const Bytes&) {
         return CoreHarness::args(doc, u32{0}, PdfNormRect{0.1f, 0.1f, 0.3f, 0.2f},
                                  List<PdfInkStroke>{{{0.f, 0.f, 0.5f, 0.5f, 1.f, 0.2f}}}, u32{0xFF0000FFu}, f32{2});
       },
       of_document},
      {"afbeelding toevoegen", kAddImage,
       [](u32 doc, const Bytes&) {
         return CoreHarness::args(doc, u32{0}, Bytes(2 * 2 * 4, 0x80), u32{2}, u32{2},
                                  PdfNormRect{0.1f, 0.1f, 0.2f, 0.2f});
       },
       of_document},
      {"volgorde wijzigen", kReorder, [](u32 doc, const Bytes&) { return CoreHarness::args(doc, List<u32>{1, 0}); },
       of_document},
      {"comprimeren", kCompress,
       [](u32, const Bytes& file) { return CoreHarness::args(file, PdfCompressLevel::standard); },
       [](u32, const Reply& r) { return r.value<PdfCompressed>().bytes; }},
  };
  return list;
}

TEST(LoopingPageTree, EveryPageCommandEndsAndTheEngineGoesOn) {
  for (Loop loop : {Loop::page_is_own_parent, Loop::pages_node_under_its_page}) {
    const Bytes file = looping_tree(loop);
    for (const Command& command : commands()) {
      const std::string what = command.name + (loop == Loop::page_is_own_parent ? " (eigen ouder)" : " (lus via knoop)");
      const u32 doc = open_pdf(file);
      const Reply reply = watched(what, command.id, command.args(doc, file));
      if (reply.action == 1) {
        EXPECT_EQ(reply.text(), kLoopRefused) << what;
      } else {
        ASSERT_EQ(reply.action, 0) << what;
        const ToolResult check = run_tool("qpdf --check '" + write_scratch("uit.pdf", command.result(doc, reply)) + "'");
        EXPECT_EQ(check.status, 0) << what << "\n" << check.output;
      }
      // The engine answers the next request, on the same document.
      EXPECT_EQ(watched(what + ", daarna", kTextItems, CoreHarness::args(doc, u32{1})).action, 0) << what;
    }
  }
}

}  // namespace
}  // namespace folvane::test
