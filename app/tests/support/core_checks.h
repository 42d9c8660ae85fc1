// Helpers of the tests on the real core: the failure text a finished call
// left, and the output of an independent tool run on a written file.
#pragma once

#include <gtest/gtest.h>

#include <QFuture>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "support/real_core.h"

namespace folvane::test {

// Empty when the call succeeded.
template <class T>
QString failureTextOf(const QFuture<T>& future) {
  EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
  const std::exception_ptr failure = app::failureOf(future);
  return failure ? app::failureText(failure) : QString();
}

// Standard output and error of `program`, waited for up to a minute.
inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}  // namespace folvane::test
