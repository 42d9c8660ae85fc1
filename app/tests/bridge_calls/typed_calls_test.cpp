// The typed calls: each sends its id and its arguments in table order, in
// the wire encoding, with the application's values narrowed as the wire
// needs; synchronous ones answer the decoded value.
#include <gtest/gtest.h>

#include <functional>

#include "bridge/api/comments.h"
#include "bridge/api/compress.h"
#include "bridge/api/edit.h"
#include "bridge/api/lock.h"
#include "bridge/api/meta.h"
#include "bridge/api/ocr.h"
#include "bridge/api/pdf.h"
#include "bridge/api/print.h"
#include "bridge/api/redact.h"
#include "bridge/api/search.h"
#include "bridge/api/sign.h"
#include "bridge/api/text.h"
#include "support/fake_core.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using namespace folvane::app;
using namespace folvane::app::api;
using bridge::Opt;
using bridge::Str;
using bridge::u32;

// One row of the table: a call, and the id and exact bytes the core must receive for it. The text
// in what names the row when a check fails.
struct SentCase {
  const char* what;
  std::function<void()> call;
  int id;
  Bytes message;
};

// Builds a message from bytes written out by hand, so a row that uses it checks the encoding
// without leaning on the encoder behind wireBytes. Taking ints lets numbers and characters stand
// in one list; each is cut to 8 bits.
Bytes literal(std::initializer_list<int> bytes) {
  Bytes out;
  for (const int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

TEST(TypedCalls, SendTheirIdAndArgumentsInTableOrder) {
  const PdfNormRect rect{0.5f, 0.25f, 0.1f, 0.05f};
  const PdfLineLayout layout{{10.0f, 12.0f}, {700.0f, 686.0f}, 14.0f};
  const PdfFallbackFont fallback{std::nullopt, std::string("Helvetica"), true, false};
  // The hand-written rows show the layout. For "a.pdf" the message is the length 5 as four bytes,
  // lowest first, then the five characters, then one 0 byte for the absent password. An enum
  // travels as a four-byte index, so sealed on handle 7 gives 7, 0, 0, 0, 2, 0, 0, 0. The lambdas
  // that capture by reference use the locals above, which is fine because they run inside this
  // test.
  const SentCase cases[] = {
      {"open a.pdf without a password", [] { pdfOpenFile(QStringLiteral("a.pdf")); }, 34,
       literal({0x05, 0, 0, 0, 0x61, 0x2E, 0x70, 0x64, 0x66, 0x00})},
      {"open bytes without a password ends in one 0 byte", [] { pdfOpenBytes(QByteArray("%PDF")); }, 33,
       literal({4, 0, 0, 0, '%', 'P', 'D', 'F', 0})},
      {"open a file with a password", [] { pdfOpenFile(QStringLiteral("é.pdf"), QStringLiteral("geheim")); }, 34,
       wireBytes(Str("é.pdf"), Opt<Str>("geheim"))},
      {"merge handles in order", [] { pdfMerge({3, 1}); }, 29, wireBytes(bridge::List<u32>{3, 1})},
      {"render", [] { pdfRenderPage(2, 0, 512, 724); }, 42, wireBytes(u32{2}, u32{0}, u32{512}, u32{724})},
      {"fonts rescan has no arguments", [] { pdfFontsRescan(); }, 22, Bytes{}},
      {"raise lock sends the index 2", [] { pdfRaiseLock(7, PdfLock::sealed); }, 38,
       literal({7, 0, 0, 0, 2, 0, 0, 0})},
      {"edit without a layout ends in a single 0 byte",
       [&] { pdfEditTextBlock(1, 2, {5, 6}, QStringLiteral("Hallo"), fallback, true); }, 19,
       wireBytes(u32{1}, u32{2}, bridge::List<u32>{5, 6}, Str("Hallo"), Opt<PdfFallbackFont>(fallback), true,
                 Opt<PdfLineLayout>())},
      {"edit with a layout ends in 1 and the layout",
       [&] { pdfEditTextBlock(1, 2, {5}, QStringLiteral("x"), std::nullopt, false, layout); }, 19,
       wireBytes(u32{1}, u32{2}, bridge::List<u32>{5}, Str("x"), Opt<PdfFallbackFont>(), false,
                 Opt<PdfLineLayout>(layout))},
      {"select text narrows reals to the nearest floats", [] { pdfSelectText(1, 0, 0.25, 0.1, 0.75, 0.3); }, 52,
       wireBytes(u32{1}, u32{0}, 0.25f, 0.1f, 0.75f, 0.3f)},
      {"add text with lines and optional fonts",
       [] {
         // Of the three optional strings that end this message, the first is passed as nullopt,
         // the second is "F1" and the third is left to its default. Each absent one still takes
         // its place in the message; leaving one out would shift what follows.
         pdfAddText(1, 0, 0.1, 0.2, {QStringLiteral("een"), QStringLiteral("twee")}, 12, 0.3, 14.4, 0xFF000000u, true,
                    false, true, std::nullopt, QStringLiteral("F1"));
       },
       12,
       wireBytes(u32{1}, u32{0}, 0.1f, 0.2f, bridge::List<Str>{"een", "twee"}, 12.0f, 0.3f, 14.4f, u32{0xFF000000u},
                 true, false, true, Opt<Str>(), Opt<Str>("F1"), Opt<Str>())},
      {"add image", [&] { pdfAddImage(1, 2, QByteArray(8, '\x7F'), 2, 1, rect); }, 9,
       wireBytes(u32{1}, u32{2}, Bytes(8, 0x7F), u32{2}, u32{1}, rect)},
      {"add ink", [&] { pdfAddInk(1, 2, rect, {PdfInkStroke{{0.0f, 0.5f, 1.0f, 0.5f}}}, 0xFF0000FFu, 1.5); }, 10,
       wireBytes(u32{1}, u32{2}, rect, bridge::List<PdfInkStroke>{{{0.0f, 0.5f, 1.0f, 0.5f}}}, u32{0xFF0000FFu}, 1.5f)},
      {"form fields", [&] { pdfAddFormFields(4, {PdfNewField{1, rect, PdfFieldKind::text, false}}); }, 8,
       wireBytes(u32{4}, bridge::List<PdfNewField>{{1, rect, PdfFieldKind::text, false}})},
      {"comment with an author", [] { pdfAddComment(1, 3, 0.5, 0.5, QStringLiteral("Klopt dit?"), QStringLiteral("An")); },
       7, wireBytes(u32{1}, u32{3}, 0.5f, 0.5f, Str("Klopt dit?"), Opt<Str>("An"))},
      {"reply with a state", [] { pdfReplyComment(1, 3, 9, QStringLiteral("Ja"), std::nullopt, QStringLiteral("Accepted")); },
       44, wireBytes(u32{1}, u32{3}, u32{9}, Str("Ja"), Opt<Str>(), Opt<Str>("Accepted"))},
      {"redact areas", [&] { pdfRedact(1, {PdfRedaction{0, rect}, PdfRedaction{2, rect, true}}); }, 39,
       wireBytes(u32{1}, bridge::List<PdfRedaction>{{0, rect, false}, {2, rect, true}})},
      {"metadata edit", [] { pdfSetMetadata(1, PdfMetadataEdit{std::string("Titel"), {}, {}, {}, {}, {}}); }, 54,
       wireBytes(u32{1}, PdfMetadataEdit{std::string("Titel"), {}, {}, {}, {}, {}})},
      {"compress level", [] { pdfCompressBytes(QByteArray("%PDF"), PdfCompressLevel::strong); }, 16,
       wireBytes(Bytes{'%', 'P', 'D', 'F'}, PdfCompressLevel::strong)},
      {"ocr in Dutch", [] { pdfOcrPage(1, 0, QStringLiteral("nl")); }, 32, wireBytes(u32{1}, u32{0}, Opt<Str>("nl"))},
      {"save locked", [] { pdfSaveLocked(1, QStringLiteral("/tmp/x.pdf"), PdfLock::signOnly); }, 49,
       wireBytes(u32{1}, Str("/tmp/x.pdf"), PdfLock::signOnly)},
      {"sign prepare without contact",
       [] { pdfSignPrepare(QByteArray("%PDF"), {QByteArray("A"), QByteArray("BC")}, QStringLiteral("Akkoord")); }, 57,
       wireBytes(Bytes{'%', 'P', 'D', 'F'}, bridge::List<Bytes>{{'A'}, {'B', 'C'}}, Opt<Str>("Akkoord"), Opt<Str>(),
                 Opt<Str>())},
      {"sign finish", [] { pdfSignFinish(5, QByteArray("sig")); }, 56, wireBytes(u32{5}, Bytes{'s', 'i', 'g'})},
      {"write file", [] { pdfWriteFile(QStringLiteral("/tmp/y.pdf"), QByteArray()); }, 62,
       wireBytes(Str("/tmp/y.pdf"), Bytes{})},
      {"close", [] { pdfClose(11); }, 15, wireBytes(u32{11})},
  };
  for (const auto& c : cases) {
    // Starts every row with an empty record; otherwise the second row would already count two
    // dispatches.
    useFakeCore();
    c.call();
    // An assertion that ends the test, since last() below needs a recorded dispatch. Rows after a
    // failing one here are therefore not run.
    ASSERT_EQ(FakeCore::get().dispatches.size(), 1u) << c.what;
    EXPECT_EQ(FakeCore::get().last().id, c.id) << c.what;
    EXPECT_EQ(FakeCore::get().last().message, c.message) << c.what;
    // Only a lower bound, which holds for short messages too: the fonts rescan sends no bytes and
    // must still report a capacity of at least 8.
    EXPECT_GE(FakeCore::get().last().capacity, 8) << c.what;
  }
}

TEST(TypedCalls, OutOfRangeNumbersAreNarrowedNotUndefined) {
  useFakeCore();
  // Goes straight to the api object, one layer below the pdf functions that the other tests call.
  CoreLibApi& core = CoreLib::instance().api();
  core.coreApiPdfPdfRenderPage(4294967297LL, -1, 512, 0);
  // Integers keep their low 32 bits: 4294967297 is 2^32 + 1 and becomes 1, and -1 becomes
  // 0xFFFFFFFF.
  EXPECT_EQ(FakeCore::get().last().message, wireBytes(u32{1}, u32{0xFFFFFFFFu}, u32{512}, u32{0}));
  useFakeCore();
  // The largest float is about 3.4e38, so 1e39 does not fit. C++ leaves such a conversion
  // undefined, and the wire code has to settle on infinity with the right sign.
  core.coreApiSearchPdfSelectText(1u, 0u, 1e39, -1e39, std::nan(""), 0.5);
  const Bytes sent = FakeCore::get().last().message;
  const float inf = std::numeric_limits<float>::infinity();
  // Two u32 values and two floats of four bytes each make up the first 16 bytes; the NaN starts
  // right after them.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 16), wireBytes(u32{1}, u32{0}, inf, -inf));
  float nan;
  // The NaN is copied out and tested with isnan because it compares unequal even to itself, and
  // its exact bits are not what matters here.
  std::memcpy(&nan, sent.data() + 16, 4);
  EXPECT_TRUE(std::isnan(nan));
}

TEST(TypedCalls, SynchronousCallsAnswerTheirDecodedValue) {
  useFakeCore();
  PdfSignatureState state;
  state.signatures = {PdfSignatureInfo{std::string("Jan"), std::nullopt, std::string("Akkoord"), true}};
  state.removable = true;
  // Answers by call id. The lambda refers to state above, so state has to live until the last
  // synchronous call has been made.
  FakeCore::get().syncAnswer = [&](int id, const Bytes&) -> std::optional<Bytes> {
    switch (id) {
      case 28: return okFrame(PdfLock::signOnly);
      case 58: return okFrame(state);
      // The 1 marks the frame as an error text instead of a value; the call then throws that text
      // as a BridgeError.
      case 40: return textFrame(1, "handtekeningen kunnen niet worden verwijderd");
      // Serves the three yes-or-no calls below, which all expect true.
      default: return okFrame(true);
    }
  };
  EXPECT_EQ(pdfLockLevel(1), PdfLock::signOnly);
  EXPECT_EQ(pdfSignatureState(1), state);
  EXPECT_TRUE(pdfCanPrint());
  EXPECT_TRUE(pdfOcrBuiltIn());
  EXPECT_TRUE(certSystemStoreAvailable());
  try {
    pdfRemoveSignatures(1);
    FAIL() << "the error text was not raised";
  } catch (const BridgeError& e) {
    // Kind::Core sets an error reported by the library apart from the State errors of a binding
    // that is not ready; the text arrives unchanged.
    EXPECT_EQ(e.kind(), BridgeError::Kind::Core);
    EXPECT_EQ(e.text(), QStringLiteral("handtekeningen kunnen niet worden verwijderd"));
  }
}

TEST(TypedCalls, AsyncResultsArriveAsQtValues) {
  useFakeCore();
  // The two numbers test the integer decoding: -5 needs its sign, and 4102444800 is above
  // 2147483647, the signed 32-bit limit. Losing either would break the comparison of the list
  // below.
  PdfCertificate cert{"id-1", "Jan", "CA", -5, 4102444800LL, true, true};
  FakeCore::get().asyncAnswer = [&](int id, const Bytes&) -> std::optional<Bytes> {
    switch (id) {
      case 47: return okFrame(Bytes{'%', 'P', 'D', 'F'});
      case 1: return okFrame(bridge::List<Bytes>{{1, 2}, {3}});
      case 4: return okFrame(bridge::List<PdfCertificate>{cert});
      case 37: return okFrame(Opt<u32>(3));
      case 16: return okFrame(PdfCompressed{{1}, 5000000000ULL, 4000000000ULL, 2});
      default: return std::nullopt;
    }
  };
  // All five calls are started before the first wait, so each answer has to find its own future by
  // itself.
  const QFuture<QByteArray> saved = pdfSaveBytes(1);
  const QFuture<QList<QByteArray>> chain = certChainSystem(QStringLiteral("id-1"));
  const QFuture<QList<PdfCertificate>> certs = certListSystem();
  const QFuture<std::optional<quint32>> printed = pdfPrint(1, QStringLiteral("Rapport"));
  const QFuture<PdfCompressed> compressed = pdfCompressBytes(QByteArray("x"), PdfCompressLevel::lossless);
  ASSERT_TRUE(waitFor(compressed));
  ASSERT_TRUE(waitFor(printed));
  // No separate wait is needed for this one: QFuture::result() blocks until a result is there.
  EXPECT_EQ(saved.result(), QByteArray("%PDF"));
  // Each inner byte list becomes a QByteArray of its own, with order and lengths kept: two bytes,
  // then one.
  EXPECT_EQ(chain.result(), (QList<QByteArray>{QByteArray("\x01\x02"), QByteArray("\x03")}));
  EXPECT_EQ(certs.result(), QList<PdfCertificate>{cert});
  EXPECT_EQ(printed.result(), std::optional<quint32>(3));
  // 5000000000 is above 2^32; cut to 32 bits it would come back as 705032704.
  EXPECT_EQ(compressed.result().originalSize, 5000000000ULL) << "u64 sizes keep all their bits";
}

}  // namespace
}  // namespace folvane::test
