// Structures a file can make as long or as deep as it likes, merged and
// redacted: a link whose action starts a /Next chain of a million actions,
// an outline of a million items in one /Next list, and a page tree with a
// branch 100,000 nodes deep beside its pages. The engine answers each
// request (a file qpdf --check passes, or a refusal in Dutch) instead of
// running its thread out of stack, and answers the request after it too.
// A chain and an outline just within their bounds (100,000) are merged and
// redacted: every walk over them goes without recursion. The fixtures are
// made here with qpdf, in object streams.
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29;
enum class Structure { action_chain, outline, deep_page_tree };

struct Case {
  Structure structure;
  int length;  // actions, items or levels
  bool within_bounds;
};
enum class Request { merge, redact };

const char* structure_name(Structure s) {
  const char* names[] = {"ActionChain", "Outline", "DeepPageTree"};
  return names[static_cast<int>(s)];
}

void PrintTo(const Case& which, std::ostream* os) { *os << structure_name(which.structure) << " " << which.length; }
void PrintTo(Request request, std::ostream* os) { *os << (request == Request::merge ? "merge" : "redact"); }

// A GoTo action to `page`, or an outline item pointing there.
QPDFObjectHandle to_page(QPDFObjectHandle page) {
  return QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")});
}

// One A4 page saying "Jansen", with the long structure.
Bytes long_document(Structure structure, int length) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << >> >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  page.replaceKey("/Contents", pdf.newStream("BT /F1 24 Tf 72 720 Td (Jansen woont hier) Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(page, false);

  if (structure == Structure::action_chain) {
    QPDFObjectHandle next;
    for (int i = 0; i < length; ++i) {
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
      action.replaceKey("/D", to_page(page));
      if (next.isInitialized()) action.replaceKey("/Next", next);
      next = pdf.makeIndirectObject(action);
    }
    QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [72 600 300 650] >>");
    link.replaceKey("/A", next);
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(link)}));
  } else if (structure == Structure::deep_page_tree) {
    // A branch without pages: the page count stays right, and PDFium finds
    // the page before it ever goes down the branch.
    QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle parent = pages;
    QPDFObjectHandle branch;
    for (int i = 0; i < length; ++i) {
      QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
      node.replaceKey("/Count", QPDFObjectHandle::newInteger(0));
      node.replaceKey("/Kids", QPDFObjectHandle::newArray());
      node.replaceKey("/Parent", parent);
      if (i == 0) {
        branch = node;
      } else {
        parent.getKey("/Kids").appendItem(node);
      }
      parent = node;
    }
    pages.getKey("/Kids").appendItem(branch);
  } else {
    QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    QPDFObjectHandle first, previous;
    for (int i = 0; i < length; ++i) {
      QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      item.replaceKey("/Title", QPDFObjectHandle::newString("Hoofdstuk " + std::to_string(i + 1)));
      item.replaceKey("/Parent", root);
      item.replaceKey("/Dest", to_page(page));
      if (previous.isInitialized()) {
        item.replaceKey("/Prev", previous);
        previous.replaceKey("/Next", item);
      } else {
        first = item;
      }
      previous = item;
    }
    root.replaceKey("/First", first);
    root.replaceKey("/Last", previous);
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(length));
    pdf.getRoot().replaceKey("/Outlines", root);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

Bytes small_document() {
  QPDF pdf;
  pdf.emptyPDF();
  fixture_detail::add_text_page(pdf, "Klein document");
  return write_memory(pdf);
}

// The reply, waited for patiently: on a loaded machine the work on a file
// of a million objects takes its time.
template <class... A>
Reply patient_call(int id, const A&... args) {
  auto reply = core().wait_reply(core().dispatch_async(id, CoreHarness::args(args...)), std::chrono::minutes(10));
  if (!reply) throw std::runtime_error("no reply for id " + std::to_string(id));
  return *reply;
}

class LongStructures : public ::testing::TestWithParam<std::tuple<Case, Request>> {};

TEST_P(LongStructures, AreAnsweredAndTheNextRequestToo) {
  const auto [which, request] = GetParam();
  const Structure structure = which.structure;
  start_engine();
  const u32 doc = open_pdf(long_document(structure, which.length));
  ASSERT_NE(doc, 0u);
  const std::string out = scratch_path("uitkomst.pdf");
  Reply reply;
  if (request == Request::merge) {
    reply = patient_call(kMerge, List<u32>{doc, open_pdf(small_document())});
    if (reply.action == 0) {
      const u32 merged = reply.value<bridge::PdfDocumentInfo>().handle;
      write_scratch("uitkomst.pdf", answer<Bytes>(patient_call(kSaveBytes, merged)));
    }
  } else {
    const List<PdfRedaction> marks = marks_for(doc, "Jansen");
    ASSERT_EQ(marks.size(), 1u);
    reply = patient_call(kRedact, doc, marks);
    if (reply.action == 0) {
      EXPECT_EQ(patient_call(kSave, doc, Str(out)).action, 0);
    }
  }
  if (reply.action == 0) {
    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
  } else {
    EXPECT_FALSE(which.within_bounds) << reply.text();
    // Refused, and said why.
    const std::string why = structure == Structure::deep_page_tree ? "geen geldig PDF-bestand" : "meer dan 100.000";
    EXPECT_NE(reply.text().find(why), std::string::npos) << reply.text();
  }

  const u32 next = open_pdf(small_document());
  EXPECT_NE(next, 0u);
  EXPECT_EQ(answer<List<PdfTextHit>>(call(kFindText, next, Str("Klein"), false)).size(), 1u);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Case, Request>>& info) {
  const Case& which = std::get<0>(info.param);
  return structure_name(which.structure) + std::to_string(which.length) +
         (std::get<1>(info.param) == Request::merge ? "Merged" : "Redacted");
}

INSTANTIATE_TEST_SUITE_P(All, LongStructures,
                         ::testing::Combine(::testing::Values(Case{Structure::action_chain, 1'000'000, false},
                                                              Case{Structure::outline, 1'000'000, false},
                                                              Case{Structure::deep_page_tree, 100'000, false},
                                                              Case{Structure::action_chain, 100'000, true},
                                                              Case{Structure::outline, 100'000, true}),
                                            ::testing::Values(Request::merge, Request::redact)),
                         case_name);

}  // namespace
}  // namespace folvane::test
