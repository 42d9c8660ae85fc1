// The viewer and the X11 clipboard on a private X server: keys typed through
// the X server (xdotool) select and copy a page's text, which another
// program reads (xclip -o); text another program puts on the clipboard
// (xclip -i) becomes a text box on Ctrl+V.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "viewer_editing_screen/editing_screen.h"

namespace folvane::test {
namespace {

// Runs a command while this program's event loop keeps answering the X
// server (the clipboard's owner may be this program); its output.
QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForStarted(10000)) return QStringLiteral("<not started>");
  if (!input.isNull()) {
    p.write(input);
    p.closeWriteChannel();
  }
  spinUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(2000);
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    pdfPath_ = home_.filePath("document.pdf");
    QPdfWriter pdf(pdfPath_);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(72);
    QPainter p(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    p.setFont(font);
    p.drawText(QPointF(60, 160), QStringLiteral("Klembord proef"));
    p.drawText(QPointF(60, 200), QStringLiteral("tweede regel"));
    p.end();

    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {pdfPath_}, 1280, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
          QQuickItem* page = findIn(window_->contentItem(), QStringLiteral("pageImage-0"));
          return page && page->property("hasImage").toBool();
        },
        30000))
        << "the first page was not drawn";
    QQuickItem* viewer = findIn(window_->contentItem(), QStringLiteral("viewer"));
    ASSERT_NE(viewer, nullptr);
    state_ = viewer->property("viewerState").value<QObject*>();
    session_ = state_->property("session").value<QObject*>();
    spinUntil([] { return false; }, 400);  // the viewer's fade-in
  }

  void TearDown() override {
    if (owner_) {
      owner_->kill();
      owner_->waitForFinished(2000);
    }
    delete window_.data();
    engine_.reset();
  }

  // Keys through the X server into the focused window.
  void keys(const QString& combination) {
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
    spinUntil([] { return false; }, 150);
  }

  QTemporaryDir home_;
  QString pdfPath_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QObject* state_ = nullptr;
  QObject* session_ = nullptr;
  std::unique_ptr<QProcess> owner_;
};

TEST_F(X11Clipboard, CopiesThePageTextOutAndPastesOtherProgramsTextAsABox) {
  keys(QStringLiteral("ctrl+a"));
  ASSERT_TRUE(spinUntil([&] { return !state_->property("selectionText").toString().isEmpty(); }, 10000))
      << "Ctrl+A selected nothing";
  keys(QStringLiteral("ctrl+c"));
  const QString copied = run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                       QStringLiteral("clipboard")});
  EXPECT_EQ(copied.simplified(), QStringLiteral("Klembord proef tweede regel"));

  // Then text from another program is pasted as a text box (one window per
  // test program: a second viewer in the same process is not drawn in time).
  // xclip owns the clipboard in the foreground until this test ends.
  owner_ = std::make_unique<QProcess>();
  owner_->start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  ASSERT_TRUE(owner_->waitForStarted(10000));
  owner_->write("Geplakt van buiten");
  owner_->closeWriteChannel();
  spinUntil([] { return false; }, 500);  // xclip takes the selection

  keys(QStringLiteral("ctrl+v"));
  ASSERT_TRUE(spinUntil([&] { return session_->property("pendingCount").toInt() == 1; }, 10000))
      << "no text box was made";
  QObject* layer = findObjectNamed(window_->contentItem(), QStringLiteral("placementLayerModel-0"));
  ASSERT_NE(layer, nullptr);
  QVariantMap box;
  QMetaObject::invokeMethod(layer, "describe", Q_RETURN_ARG(QVariantMap, box),
                            Q_ARG(QString, session_->property("selectedId").toString()));
  EXPECT_EQ(box.value("kind").toString(), "text");
  EXPECT_EQ(box.value("text").toString(), "Geplakt van buiten");
}

}  // namespace
}  // namespace folvane::test
