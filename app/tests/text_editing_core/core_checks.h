// Shared by the tests of in-place editing on the real core: running an
// outside tool (python3 for fixtures; pdftotext, pdffonts and qpdf for the
// saved file) and the failure text of a finished call.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "support/real_core.h"

namespace folvane::test {

inline QString toolOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll());
}

template <class T>
QString failureTextOf(const QFuture<T>& future) {
  EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
  const std::exception_ptr failure = app::failureOf(future);
  return failure ? app::failureText(failure) : QString();
}

}  // namespace folvane::test
