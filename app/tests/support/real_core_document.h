// A PDF written into a test's folder and opened through the real core.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/document/pdf_document.h"
#include "support/real_core.h"

namespace folvane::test {

inline std::shared_ptr<app::PdfDocument> openWritten(const QTemporaryDir& dir, const QString& name,
                                                     const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  auto future = app::PdfDocument::openFile(file.fileName());
  EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
  EXPECT_FALSE(folvane::test::failureOf(future));
  return future.isFinished() && future.resultCount() > 0 ? future.result() : nullptr;
}

}  // namespace folvane::test
