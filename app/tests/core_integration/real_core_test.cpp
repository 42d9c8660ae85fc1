// The application's half of the bridge against the real libfolvane_core.so
// of the program folder: the binding answers now; opening, rendering and
// closing run once the engine answers pdf_init (until then they are
// skipped, not failed).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/api/print.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"
#include "core_integration/pdf_fixtures.h"
#include "support/qt_app.h"
#include "support/real_core.h"

namespace folvane::test {
namespace {

using app::BridgeError;
using app::CoreLib;
using app::PdfDocument;

TEST(RealCoreBinding, AnswersSynchronousAndAsynchronousCalls) {
  startCore();
  EXPECT_TRUE(app::api::pdfCanPrint());
  // No document was opened under this handle; an unknown handle answers "none" and does not fail.
  EXPECT_EQ(app::api::pdfLockLevel(987654), app::PdfLock::none);
  QFuture<void> started = app::api::pdfInit();
  ASSERT_TRUE(waitFor(started, kEngineTimeoutMs)) << "pdf_init gets a reply through the post function";
  // The future has to finish with a failure; one that never finished would already fail the wait
  // below.
  QFuture<app::PdfDocumentInfo> garbage = app::api::pdfOpenBytes(QByteArray("geen pdf"));
  ASSERT_TRUE(waitFor(garbage, kEngineTimeoutMs));
  EXPECT_TRUE(failureOf(garbage).has_value()) << "bytes that are no PDF do not open";
}

class RealCoreDocuments : public ::testing::Test {
 protected:
  // A skip or fatal failure inside startEngine() only returns from that function, so its outcome
  // is checked here before going on. GoogleTest then leaves out the test body.
  void SetUp() override {
    startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir.isValid());
  }

  // Returns the full path. The file is flushed and closed when the local QFile goes out of scope,
  // so the caller can open it at once. ASSERT macros need a void function, hence EXPECT.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // Records a test failure and returns null when opening fails, so callers check the pointer
  // before use. The failure is read before result(), which would rethrow the stored exception.
  std::shared_ptr<PdfDocument> open(const QString& path, const std::optional<QString>& password = std::nullopt) {
    auto future = PdfDocument::openFile(path, password);
    EXPECT_TRUE(waitFor(future, kEngineTimeoutMs));
    if (const auto failure = failureOf(future)) {
      ADD_FAILURE() << "open failed: " << failure->toStdString();
      return nullptr;
    }
    return future.result();
  }

  QTemporaryDir dir;
};

TEST_F(RealCoreDocuments, OpensRendersAndClosesAGeneratedPdf) {
  const QString path = write(QStringLiteral("rood.pdf"), redLeftHalfPdf());
  auto doc = open(path);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 1);
  EXPECT_EQ(doc->pageSizes(), QList<QSizeF>{QSizeF(200, 100)});
  EXPECT_EQ(doc->name(), QStringLiteral("rood.pdf"));

  app::PageImageHolder* page0 = doc->pages()->listen(0);
  // Asks for a width of 256 pixels; the height follows from the 200 x 100 page as 128.
  doc->pages()->request(0, 256);
  ASSERT_TRUE(spinUntil([&] { return page0->hasImage(); }, kEngineTimeoutMs));
  const QImage image = page0->image();
  ASSERT_EQ(image.size(), QSize(256, 128));
  // Pixel 64 of 256 is at 50 points, in the middle of the red half; pixel 192 is at 150 points, in
  // the middle of the unpainted half, which must come out white.
  const QColor left = image.pixelColor(64, 64);
  const QColor right = image.pixelColor(192, 64);
  EXPECT_GT(left.red(), 200);
  EXPECT_LT(left.green(), 60);
  EXPECT_LT(left.blue(), 60);
  EXPECT_GT(right.red(), 240);
  EXPECT_GT(right.green(), 240);
  EXPECT_GT(right.blue(), 240);

  // Kept before closing, because the loop below addresses the core by this number without the
  // document object.
  const quint32 handle = doc->handle();
  doc->close();
  // Closing twice must do no harm.
  doc->close();
  EXPECT_TRUE(doc->pages()->isDisposed());
  // The engine serves waiting renders before other commands, so a render
  // sent right after the close may still be served; once the close has run,
  // every render of the handle fails.
  bool forgotten = false;
  // Each render is awaited before the next is sent, and the loop stops at the first one refused.
  for (int attempt = 0; attempt < 100 && !forgotten; ++attempt) {
    QFuture<app::PdfRendered> afterClose = app::api::pdfRenderPage(handle, 0, 128, 64);
    ASSERT_TRUE(waitFor(afterClose, kEngineTimeoutMs));
    forgotten = failureOf(afterClose).has_value();
  }
  EXPECT_TRUE(forgotten) << "the core forgot the handle";
}

TEST_F(RealCoreDocuments, APasswordProtectedPdfAsksForItsPasswordThenOpens) {
  const QString path = write(QStringLiteral("geheim.pdf"), redLeftHalfPdf(std::string("geheim")));
  auto withoutPassword = PdfDocument::openFile(path);
  ASSERT_TRUE(waitFor(withoutPassword, kEngineTimeoutMs));
  const auto refused = failureOf(withoutPassword);
  ASSERT_TRUE(refused.has_value());
  // The refusal must name the password, so that it can be told from a damaged file.
  EXPECT_TRUE(refused->contains(QStringLiteral("wachtwoord"))) << refused->toStdString();

  auto doc = open(path, QStringLiteral("geheim"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 1);
  doc->close();
}

TEST_F(RealCoreDocuments, OpensTheSameDocumentFromBytes) {
  auto future = PdfDocument::openBytes(redLeftHalfPdf(), QStringLiteral("bijlage.pdf"));
  ASSERT_TRUE(waitFor(future, kEngineTimeoutMs));
  ASSERT_FALSE(failureOf(future).has_value());
  auto doc = future.result();
  EXPECT_EQ(doc->pageCount(), 1);
  // A document opened from bytes has a name but no file behind it.
  EXPECT_FALSE(doc->hasPath());
  doc->close();
}

}  // namespace
}  // namespace folvane::test
