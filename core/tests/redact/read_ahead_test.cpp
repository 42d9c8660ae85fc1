// qpdf's reading handed from step to step while its pages are parsed on
// another thread: the next step waits for the parse and gets it when the
// document's bytes are still those read; when they changed, the parse is
// asked to stop and nothing is handed on.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <future>

#include "redact/read_pdf.h"

namespace folvane::redact {
namespace {

// A document of `pages` pages, each drawing `lines` lines of text.
bridge::Bytes document(int pages, int lines) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  std::string content = "BT /F1 10 Tf 50 800 Td 12 TL";
  for (int i = 0; i < lines; ++i) content += " (Regel " + std::to_string(i) + ") '";
  content += " ET";
  for (int p = 0; p < pages; ++p) {
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica >> >> >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    helper.addPage(page, false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return bridge::Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

// The reading of `bytes`, its pages `pages` parsed on a thread, given to
// `read` in the making; with `release`, the thread waits for it before it
// parses.
void give_parsing(ReadPdf& read, const bridge::Bytes& bytes, std::vector<std::uint32_t> pages,
                  std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<std::promise<void>> release = {}) {
  auto pdf = std::make_shared<std::unique_ptr<QPDF>>(std::make_unique<QPDF>());
  (*pdf)->processMemoryFile("test", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  read.give_pending(std::async(std::launch::async,
                               [pdf, pages, stop, release] {
                                 if (release) release->get_future().wait();
                                 QpdfReading reading;
                                 reading.pdf = std::move(*pdf);
                                 reading.parsed = contentcut::parse_pages(*reading.pdf, pages, stop.get());
                                 return reading;
                               }),
                    stop, &bytes);
}

TEST(ReadAhead, TheNextStepGetsThePagesParsedWhenTheBytesAreTheSame) {
  const bridge::Bytes bytes = document(3, 40);
  ReadPdf read;
  give_parsing(read, bytes, {2, 0}, std::make_shared<std::atomic<bool>>(false));
  QpdfReading reading = read.take(&bytes);
  ASSERT_TRUE(reading.pdf);
  ASSERT_TRUE(reading.parsed);
  EXPECT_EQ(reading.parsed->pages, (std::vector<std::uint32_t>{2, 0}));
  for (std::size_t p = 0; p < 2; ++p) {
    ASSERT_TRUE(reading.parsed->contents[p]);
    ASSERT_TRUE(reading.parsed->parsed->items(p));
    // BT, Tf and its two operands, Td and two, TL and one, 40 × (string and '), ET.
    EXPECT_EQ(reading.parsed->parsed->items(p)->size(), 1u + 3 + 3 + 2 + 80 + 1);
  }
  EXPECT_FALSE(read.take(&bytes).pdf) << "taken once";
}

TEST(ReadAhead, ChangedBytesStopTheParseAndGetNothing) {
  const bridge::Bytes bytes = document(4, 3000), changed = bytes;
  ReadPdf read;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::promise<void>>();
  give_parsing(read, bytes, {0, 1, 2, 3}, stop, release);
  // The thread starts parsing only now; the take asks it to stop first.
  std::thread later([release] { release->set_value(); });
  EXPECT_FALSE(read.take(&changed).pdf);
  later.join();
  EXPECT_TRUE(stop->load());
}

TEST(ReadAhead, AStopSetBeforehandParsesNothing) {
  const bridge::Bytes bytes = document(2, 10);
  QPDF pdf;
  pdf.processMemoryFile("test", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::atomic<bool> stop = true;
  const auto parsed = contentcut::parse_pages(pdf, {0, 1}, &stop);
  ASSERT_EQ(parsed->contents.size(), 2u);
  EXPECT_TRUE(parsed->contents[0]) << "the contents are read";
  EXPECT_FALSE(parsed->parsed->items(0));
  EXPECT_FALSE(parsed->parsed->items(1));
  std::atomic<bool> go = false;
  EXPECT_TRUE(contentcut::parse_pages(pdf, {0, 1}, &go)->parsed->items(1));
}

}  // namespace
}  // namespace folvane::redact
