// A test on the real core with one document opened as the viewer opens it:
// written into the test's folder, opened, with an editing session.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "bridge/api/edit.h"
#include "core/document/pdf_document.h"
#include "core/edit_session/edit_session.h"
#include "support/real_core.h"
#include "tool_dialogs_core/tool_fixtures.h"

namespace folvane::test {

class OpenedDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    if (session_) session_->dispose();
    session_.reset();
    if (doc_) doc_->close();
    doc_.reset();
    settle();
  }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  void open(const QString& name, const QByteArray& bytes) {
    auto future = app::PdfDocument::openFile(write(name, bytes));
    ASSERT_TRUE(waitFor(future, kEngineTimeoutMs));
    ASSERT_FALSE(folvane::test::failureOf(future));
    doc_ = future.result();
    session_ = std::make_unique<app::EditSession>(doc_.get(), false);
  }
  // The bytes of an open document as the core writes them.
  QByteArray bytesOf(quint32 handle) {
    auto bytes = app::api::pdfSaveBytes(handle);
    EXPECT_TRUE(waitFor(bytes, kEngineTimeoutMs));
    return bytes.isFinished() && bytes.resultCount() > 0 ? bytes.result() : QByteArray();
  }
  QString save(quint32 handle, const QString& name) { return write(name, bytesOf(handle)); }

  QTemporaryDir dir_;
  std::shared_ptr<app::PdfDocument> doc_;
  std::unique_ptr<app::EditSession> session_;
};

}  // namespace folvane::test
