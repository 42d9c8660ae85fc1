// The streams a rewrite made are compressed one after another in one go:
// each holds exactly the bytes zlib's one-shot compression at the default
// level writes for it, whatever was compressed before it, and reads back as
// it was; streams the file held and streams with a filter stay as they are.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "contentcut/changed_streams.h"

namespace folvane::contentcut {
namespace {

std::string one_shot(const std::string& data) {
  std::string out(compressBound(data.size()), '\0');
  uLongf length = out.size();
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                      data.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(length);
  return out;
}

// Words of a page's content drawn from a small vocabulary: long runs of
// matches at every distance.
std::string page_content(std::size_t size, unsigned seed) {
  static const char* const words[] = {"BT ", "ET ", "/F1 10 Tf ", "(Jansen) Tj ", "0 -12 Td ", "q ", "Q ", "re f "};
  std::mt19937 random(seed);
  std::string s;
  while (s.size() < size) s += words[random() % 8];
  s.resize(size);
  return s;
}

std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() % 7 == 0 ? 0 : random());
  return s;
}

// A file with one stream of its own, written with qpdf.
std::string file_with_a_stream() {
  QPDF pdf;
  pdf.emptyPDF();
  pdf.getRoot().replaceKey("/Held", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "held as it is")));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(false);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

TEST(ChangedStreams, EachMadeStreamHoldsTheOneShotBytesWhateverCameBefore) {
  // Large before small and small before large, repetitive, noisy and
  // empty: a state carried over from one stream into the next shows.
  const std::vector<std::string> contents = {
      page_content(200'000, 1), page_content(300, 2), noise(70'000, 3), std::string(),
      page_content(5, 4),       noise(40, 5),          page_content(70'000, 6), std::string(100'000, 'a'),
  };
  const std::string file = file_with_a_stream();
  QPDF pdf;
  pdf.processMemoryFile("proef", file.data(), file.size());
  QPDFObjectHandle held = pdf.getRoot().getKey("/Held");
  std::vector<QPDFObjectHandle> made;
  for (const std::string& content : contents) {
    made.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
  }
  // Already given a filter by its maker: left as it is.
  QPDFObjectHandle filtered = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "<414243>"));
  filtered.replaceStreamData("<414243>", QPDFObjectHandle::newName("/ASCIIHexDecode"), QPDFObjectHandle::newNull());

  compress_changed_streams(pdf);

  for (std::size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE("stream " + std::to_string(i));
    EXPECT_TRUE(made[i].getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
    const auto raw = made[i].getRawStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), one_shot(contents[i]));
    const auto decoded = made[i].getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize()), contents[i]);
  }
  EXPECT_TRUE(held.getDict().getKey("/Filter").isNull());
  const auto raw_held = held.getRawStreamData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw_held->getBuffer()), raw_held->getSize()), "held as it is");
  EXPECT_TRUE(filtered.getDict().getKey("/Filter").isNameAndEquals("/ASCIIHexDecode"));
}

}  // namespace
}  // namespace folvane::contentcut
