// CoreLib's one-way start: refused while the library's content hash differs,
// initialised once, never twice, and no call before it.
#include <gtest/gtest.h>

#include "bridge/api/pdf.h"
#include "bridge/api/print.h"
#include "bridge/core_lib.h"
#include "support/fake_core.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::BridgeError;
using app::CoreLib;

std::optional<QString> initFailure(QFuture<void> init) {
  try {
    init.waitForFinished();
    return std::nullopt;
  } catch (const BridgeError& e) {
    EXPECT_EQ(e.kind(), BridgeError::Kind::State);
    return e.text();
  }
}

// One test: the steps share the process's single CoreLib.
TEST(CoreLibStart, RefusesAMismatchedLibraryThenStartsOnceAndOnlyOnce) {
  CoreLib& lib = CoreLib::instance();
  ASSERT_FALSE(lib.isInitialized());

  // Before init: every call fails with the state error and sends nothing.
  EXPECT_THROW(lib.api(), BridgeError);
  FakeCore::reset();
  const auto early = initFailure(app::api::pdfInit());
  ASSERT_TRUE(early.has_value());
  EXPECT_TRUE(early->contains(QStringLiteral("CoreLib::init"))) << early->toStdString();
  EXPECT_THROW(app::api::pdfCanPrint(), BridgeError);
  EXPECT_TRUE(FakeCore::get().dispatches.empty());

  // A library built for another interface is refused and nothing is bound.
  FakeCore::get().hash = 12345;
  const auto mismatch = initFailure(lib.initWith(FakeCore::exports(), QStringLiteral("by open(/x)")));
  ASSERT_TRUE(mismatch.has_value());
  EXPECT_TRUE(mismatch->contains(QString::number(bridge::kContentHash))) << mismatch->toStdString();
  EXPECT_TRUE(mismatch->contains(QStringLiteral("12345"))) << mismatch->toStdString();
  EXPECT_FALSE(lib.isInitialized());
  EXPECT_EQ(FakeCore::get().storedPost, nullptr);
  EXPECT_EQ(FakeCore::get().shutdownCallbacksCreated, 0);

  // The matching library: post function, runtime interface and one shutdown
  // callback are handed over.
  FakeCore::reset();
  EXPECT_FALSE(initFailure(lib.initWith(FakeCore::exports(), QStringLiteral("by open(/y)"))).has_value());
  ASSERT_TRUE(lib.isInitialized());
  EXPECT_EQ(FakeCore::get().storedPost, &app::UiRuntime::post);
  const FolvaneRuntimeApi* runtime = FakeCore::get().runtimeApi;
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->major, 2);
  ASSERT_EQ(runtime->entry_count, 3);
  EXPECT_STREQ(runtime->entries[0].name, "post_message");
  EXPECT_EQ(runtime->entries[0].function, reinterpret_cast<void*>(&app::UiRuntime::post));
  EXPECT_STREQ(runtime->entries[1].name, "print_dialog");
  EXPECT_EQ(runtime->entries[1].function, reinterpret_cast<void*>(&app::UiRuntime::printDialog));
  EXPECT_STREQ(runtime->entries[2].name, "print_progress");
  EXPECT_EQ(runtime->entries[2].function, reinterpret_cast<void*>(&app::UiRuntime::printProgress));
  EXPECT_EQ(FakeCore::get().shutdownCallbacksCreated, 1);
  EXPECT_EQ(lib.loadDescription(), QStringLiteral("by open(/y)"));

  // A second init fails and leaves the first state working.
  const auto twice = initFailure(lib.initWith(FakeCore::exports(), QStringLiteral("by open(/z)")));
  ASSERT_TRUE(twice.has_value());
  EXPECT_TRUE(lib.isInitialized());
  EXPECT_EQ(lib.loadDescription(), QStringLiteral("by open(/y)"));
  FakeCore::get().syncAnswer = [](int, const Bytes&) { return std::optional<Bytes>(Bytes{0, 1}); };
  EXPECT_TRUE(app::api::pdfCanPrint());
  EXPECT_EQ(FakeCore::get().shutdownCallbacksCreated, 1);
}

}  // namespace
}  // namespace folvane::test
