// Reply frames as the call handler decodes them, asynchronous through the
// runtime's ports and synchronous from core memory.
#include <gtest/gtest.h>

#include <QFutureWatcher>
#include <QThread>
#include <cstdlib>
#include <thread>

#include "bridge/core_lib_api.h"
#include "support/fake_core.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::BridgeError;
using app::CoreLibApi;
using namespace folvane::bridge;

// Outcome of a decoded call: its failure kind and text, or none.
struct Failure {
  BridgeError::Kind kind;
  QString text;
};

// waitForFinished rethrows the exception stored in the future. Other exception types pass through
// and fail the test. The tests bring the future to its end first, because this wait does not turn
// the event loop that a reply for the GUI thread needs.
template <class T>
std::optional<Failure> failureOf(QFuture<T> future) {
  try {
    future.waitForFinished();
    return std::nullopt;
  } catch (const BridgeError& e) {
    return Failure{e.kind(), e.text()};
  }
}

// An asynchronous test makes a call, reads its port from the fake's last request, posts a frame to
// that port and waits for the future. A synchronous one installs syncAnswer before it calls.
class ReplyDecoding : public ::testing::Test {
 protected:
  // The api member is built before this runs, so the reset must leave exports taken earlier
  // usable. It lets the release counts in each test start from zero.
  void SetUp() override { FakeCore::reset(); }
  CoreLibApi api{FakeCore::exports()};
};

TEST_F(ReplyDecoding, AsyncFailuresArriveAsTheCoreSentThem) {
  // The first byte of a frame is its action: 0 for a value, 1 for an error text, 2 for the end of
  // a stream, 3 for a panic. A text follows as a little-endian 32-bit count and its bytes, so {1,
  // 2, 0, 0, 0, C3, 28} is an error text of two bytes that are not UTF-8.
  const struct {
    const char* what;
    Bytes frame;
    BridgeError::Kind kind;
    QString text;
  } cases[] = {
      {"error text unchanged", textFrame(1, "dit document is beveiligd met een wachtwoord"), BridgeError::Kind::Core,
       QStringLiteral("dit document is beveiligd met een wachtwoord")},
      {"error text with line breaks and accents", textFrame(1, "regel één\nregel twee: ë"), BridgeError::Kind::Core,
       QStringLiteral("regel één\nregel twee: ë")},
      {"panic", textFrame(3, "index out of bounds"), BridgeError::Kind::Panic,
       QStringLiteral("PanicException(index out of bounds)")},
      {"unsupported action", Bytes{7}, BridgeError::Kind::Protocol, QStringLiteral("Unsupported message (action=7)")},
      {"end of stream", Bytes{2}, BridgeError::Kind::Protocol, {}},
      {"error text that is not UTF-8", Bytes{1, 2, 0, 0, 0, 0xC3, 0x28}, BridgeError::Kind::Malformed, {}},
      {"value cut short", Bytes{0, 1, 0}, BridgeError::Kind::Malformed, {}},
  };
  for (const auto& c : cases) {
    QFuture<PdfDocumentInfo> future = api.call<34>(QStringLiteral("a.pdf"), std::optional<QString>());
    ASSERT_TRUE(FakeCore::reply(FakeCore::get().last().port, c.frame)) << c.what;
    ASSERT_TRUE(waitFor(future)) << c.what;
    const auto failure = failureOf(future);
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_EQ(failure->kind, c.kind) << c.what;
    // A row without a text checks the kind only.
    if (!c.text.isEmpty()) {
      EXPECT_EQ(failure->text, c.text) << c.what;
    }
  }
  // The fake is not reset between rows, so this count has to follow the number of rows in the
  // table.
  EXPECT_EQ(FakeCore::get().releases, 7) << "every reply is released once, after decoding";
}

TEST_F(ReplyDecoding, AnErrorTextForAFunctionThatCannotFailIsAProtocolFailureShowingTheBytes) {
  QFuture<std::optional<PdfFontMatch>> future = api.call<20>(QStringLiteral("Arial"), QStringLiteral("Arial"), false, false);
  // The frame is well formed, but action 1 is not valid for this function, so the kind is Protocol
  // and not Core. The dump shows the action 01, the count 02 00 00 00 and the letters 61 62.
  FakeCore::reply(FakeCore::get().last().port, textFrame(1, "ab"));
  ASSERT_TRUE(waitFor(future));
  const auto failure = failureOf(future);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, BridgeError::Kind::Protocol);
  EXPECT_TRUE(failure->text.contains(QStringLiteral("01 02 00 00 00 61 62"))) << failure->text.toStdString();
}

TEST_F(ReplyDecoding, AValueIsDecodedAndBytesAfterItAreIgnored) {
  PdfDocumentInfo info;
  info.handle = 4;
  info.pageCount = 2;
  info.pages = {{595.0f, 842.0f}, {842.0f, 595.0f}};
  info.title = "Jaarverslag";
  Bytes frame = okFrame(info);
  frame.push_back(0xEE);
  QFuture<PdfDocumentInfo> future = api.call<34>(QStringLiteral("a.pdf"), std::optional<QString>());
  FakeCore::reply(FakeCore::get().last().port, frame);
  ASSERT_TRUE(waitFor(future));
  EXPECT_EQ(future.result(), info);
}

TEST_F(ReplyDecoding, AReplyPostedFromAWorkerCompletesOnTheGuiThread) {
  QFuture<void> future = api.call<25>(std::optional<QString>());
  QThread* completedOn = nullptr;
  // The continuation is attached before the reply is posted, so it runs on the thread that
  // completes the future and can record it.
  QFuture<void> seen = future.then([&] { completedOn = QThread::currentThread(); });
  ASSERT_TRUE(FakeCore::replyFromWorker(FakeCore::get().last().port, Bytes{0}));
  // This holds because the event loop has not turned since the reply was posted; waitFor below
  // turns it.
  EXPECT_FALSE(future.isFinished()) << "nothing is decoded on the worker";
  ASSERT_TRUE(waitFor(seen));
  EXPECT_EQ(completedOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(FakeCore::get().releases, 1);
}

TEST_F(ReplyDecoding, AReplyAnsweredOnTheCoreThreadCompletesOnTheWorkerThatPostedIt) {
  QFuture<void> future = api.callAnsweredOnCoreThread<25>(std::optional<QString>());
  std::thread::id completedOn;
  QFuture<void> seen = future.then(QtFuture::Launch::Sync, [&] { completedOn = std::this_thread::get_id(); });
  std::thread::id worker;
  bool taken = false;
  // Joining the thread at once makes its writes to worker, taken and completedOn visible here
  // without a lock.
  std::thread([&] {
    worker = std::this_thread::get_id();
    taken = FakeCore::reply(FakeCore::get().last().port, Bytes{0});
  }).join();
  ASSERT_TRUE(taken);
  EXPECT_TRUE(seen.isFinished()) << "no turn of the GUI thread is needed";
  EXPECT_EQ(completedOn, worker);
  EXPECT_EQ(FakeCore::get().releases, 1);
  EXPECT_EQ(app::UiRuntime::instance().openPortCount(), 0u);

  // A failure arrives the same way.
  auto failing = api.callAnsweredOnCoreThread<34>(QStringLiteral("a.pdf"), std::optional<QString>());
  ASSERT_TRUE(FakeCore::replyFromWorker(FakeCore::get().last().port, textFrame(1, "kapot")));
  // There is no waitFor here: the failure is already stored when the worker is done.
  ASSERT_TRUE(failing.isFinished());
  const std::optional<Failure> failure = failureOf(failing);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text, QStringLiteral("kapot"));
}

TEST_F(ReplyDecoding, APortTakesOneReplyAndUnknownPortsNone) {
  QFuture<void> future = api.call<25>(std::optional<QString>());
  const std::int64_t port = FakeCore::get().last().port;
  EXPECT_TRUE(FakeCore::reply(port, Bytes{0}));
  EXPECT_FALSE(FakeCore::reply(port, Bytes{0})) << "the port closes at its first message";
  EXPECT_FALSE(FakeCore::reply(port + 1000, Bytes{0}));
  // The accepted reply is released only after it is decoded on the GUI thread, so the count below
  // must come after this wait. It is one decoded reply plus two refused ones.
  ASSERT_TRUE(waitFor(future));
  EXPECT_EQ(FakeCore::get().releases, 3) << "refused replies are freed by the core, taken ones after decoding";
  EXPECT_EQ(app::UiRuntime::instance().openPortCount(), 0u);
}

TEST_F(ReplyDecoding, SyncResultsAreDecodedInPlaceAndAlwaysHandedBack) {
  const struct {
    const char* what;
    int id;
    // Without a frame the fake returns an empty result, which must still be handed back, with
    // length 0.
    std::optional<Bytes> frame;
    std::optional<BridgeError::Kind> failure;
  } cases[] = {
      {"constant answer", 14, Bytes{0, 1}, std::nullopt},
      {"bytes after the value are ignored", 14, Bytes{0, 1, 0xFF}, std::nullopt},
      {"empty result has no action byte", 14, std::nullopt, BridgeError::Kind::Malformed},
      {"panic", 14, textFrame(3, "kapot"), BridgeError::Kind::Panic},
      {"lock index out of range", 28, Bytes{0, 3, 0, 0, 0}, BridgeError::Kind::Malformed},
      {"error text of a fallible call", 40, textFrame(1, "geen handtekeningen"), BridgeError::Kind::Core},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh list of freed lengths, and the answer is set after the reset so that
    // it is not lost.
    FakeCore::reset();
    FakeCore::get().syncAnswer = [&](int, const Bytes&) { return c.frame; };
    std::optional<BridgeError::Kind> failure;
    try {
      if (c.id == 14) {
        EXPECT_TRUE(api.call<14>()) << c.what;
      }
      if (c.id == 28) api.call<28>(1u);
      if (c.id == 40) api.call<40>(1u);
    } catch (const BridgeError& e) {
      failure = e.kind();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    // One release is expected even when decoding throws. Its length is that of the whole frame,
    // ignored bytes included: 3 for {0, 1, 0xFF}.
    ASSERT_EQ(FakeCore::get().freedSyncLengths.size(), 1u) << c.what;
    EXPECT_EQ(FakeCore::get().freedSyncLengths[0], c.frame ? static_cast<std::int32_t>(c.frame->size()) : 0) << c.what;
  }
}

TEST_F(ReplyDecoding, SyncLockLevelDecodesTheEnum) {
  // After the action byte the enum travels as a little-endian 32-bit index. Index 2 is sealed, and
  // the table above shows that 3 is already out of range.
  FakeCore::get().syncAnswer = [](int, const Bytes&) { return std::optional<Bytes>(Bytes{0, 2, 0, 0, 0}); };
  EXPECT_EQ(api.call<28>(9u), PdfLock::sealed);
  EXPECT_EQ(FakeCore::get().last().message, wireBytes(std::uint32_t{9}));
}

// The application object goes while a reply still waits in its event queue
// and the call's future is watched: the program ends instead of waiting for
// ever on the event queue's lock.
TEST_F(ReplyDecoding, TheApplicationEndsWhileAReplyWaitsForTheGuiThread) {
  // This style starts the test program anew for the child instead of only forking a process that
  // may have threads. The application is deleted in the child alone, so later tests keep theirs.
  // Exit code 3 means that the waiting future was cancelled, 4 that it was not, and a hang would
  // give neither.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QFuture<void> future = api.call<25>(std::optional<QString>());
        auto* watcher = new QFutureWatcher<void>();
        watcher->setFuture(future);
        FakeCore::reply(FakeCore::get().last().port, Bytes{0});
        delete QCoreApplication::instance();
        std::_Exit(future.isCanceled() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace folvane::test
