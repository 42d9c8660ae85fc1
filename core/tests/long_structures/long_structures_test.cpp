// Structures a file can make as long as it likes, merged and redacted: a
// link whose action starts a /Next chain of a million actions, and an
// outline of a million items in one /Next list. The engine answers each
// request (a file qpdf --check passes, or a refusal in Dutch) instead of
// running its thread out of stack, and answers the request after it too.
// The fixtures are made here with qpdf, in object streams.
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29;
constexpr int kLength = 1'000'000;

enum class Structure { action_chain, outline };
enum class Request { merge, redact };

// A GoTo action to `page`, or an outline item pointing there.
QPDFObjectHandle to_page(QPDFObjectHandle page) {
  return QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")});
}

// One A4 page saying "Jansen", with the long structure.
Bytes long_document(Structure structure) {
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
    for (int i = 0; i < kLength; ++i) {
      QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
      action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
      action.replaceKey("/D", to_page(page));
      if (next.isInitialized()) action.replaceKey("/Next", next);
      next = pdf.makeIndirectObject(action);
    }
    QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [72 600 300 650] >>");
    link.replaceKey("/A", next);
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(link)}));
  } else {
    QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    QPDFObjectHandle first, previous;
    for (int i = 0; i < kLength; ++i) {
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
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(kLength));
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

class LongStructures : public ::testing::TestWithParam<std::tuple<Structure, Request>> {};

TEST_P(LongStructures, AreAnsweredAndTheNextRequestToo) {
  const auto [structure, request] = GetParam();
  start_engine();
  const u32 doc = open_pdf(long_document(structure));
  ASSERT_NE(doc, 0u);
  const std::string out = scratch_path("uitkomst.pdf");
  Reply reply;
  if (request == Request::merge) {
    reply = call(kMerge, List<u32>{doc, open_pdf(small_document())});
    if (reply.action == 0) {
      const u32 merged = reply.value<bridge::PdfDocumentInfo>().handle;
      write_scratch("uitkomst.pdf", answer<Bytes>(call(kSaveBytes, merged)));
    }
  } else {
    const List<PdfRedaction> marks = marks_for(doc, "Jansen");
    ASSERT_EQ(marks.size(), 1u);
    reply = redact(doc, marks);
    if (reply.action == 0) {
      EXPECT_EQ(call(kSave, doc, Str(out)).action, 0);
    }
  }
  if (reply.action == 0) {
    const ToolResult check = run_tool("qpdf --check '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 2000);
  } else {
    // Refused, and said why.
    EXPECT_NE(reply.text().find("meer dan 100.000"), std::string::npos) << reply.text();
  }

  const u32 next = open_pdf(small_document());
  EXPECT_NE(next, 0u);
  EXPECT_EQ(answer<List<PdfTextHit>>(call(kFindText, next, Str("Klein"), false)).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(All, LongStructures,
                         ::testing::Combine(::testing::Values(Structure::action_chain, Structure::outline),
                                            ::testing::Values(Request::merge, Request::redact)));

}  // namespace
}  // namespace folvane::test
