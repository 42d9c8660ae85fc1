// Tests of the real libfolvane_core.so of the program folder: loading it
// once, waiting for the engine, and the failure text of a finished call.
#pragma once

#include <gtest/gtest.h>

#include <QFuture>
#include <optional>

#include "bridge/api/pdf.h"
#include "bridge/bridge_error.h"
#include "bridge/core_lib.h"
#include "support/qt_app.h"

namespace folvane::test {

constexpr int kEngineTimeoutMs = 60000;

// The failure text of a finished future, or nothing when it succeeded.
template <class T>
std::optional<QString> failureOf(const QFuture<T>& future) {
  try {
    QFuture<T>(future).waitForFinished();
    return std::nullopt;
  } catch (const app::BridgeError& e) {
    return e.text();
  }
}

// Loads the program folder's core once for the process.
inline void startCore() {
  qputenv(app::kCoreDirVariable, FOLVANE_DIST_DIR);
  if (app::CoreLib::instance().isInitialized()) return;
  QFuture<void> init = app::CoreLib::instance().init();
  ASSERT_TRUE(waitFor(init));
  if (const auto failure = failureOf(init)) FAIL() << "the core did not load: " << failure->toStdString();
}

// Starts the core and its engine; skips the test while the engine is not
// built yet.
inline void startEngine() {
  startCore();
  if (::testing::Test::HasFatalFailure()) return;
  QFuture<void> started = app::api::pdfInit();
  ASSERT_TRUE(waitFor(started, kEngineTimeoutMs));
  if (const auto failure = failureOf(started)) {
    if (failure->contains(QStringLiteral("niet beschikbaar"))) GTEST_SKIP() << "engine not built yet";
    FAIL() << "pdf_init failed: " << failure->toStdString();
  }
}

}  // namespace folvane::test
