// "PDF verkleinen…" in the program's window: the result line gives the size
// of the document's file on disk and the size of the copy it then writes;
// saving the copy onto an existing file asks first.
// The document is written compactly (object streams), so the bytes the
// viewer would write for it again are larger than its file.
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/tools/compress_dialog_state.h"
#include "support/save_dialog.h"
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

void writeCompactPdf(const QString& path) {
  const QString plain = path + QStringLiteral(".plain");
  {
    QPdfWriter writer(plain);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 0; page < 60; ++page) {
      if (page > 0) writer.newPage();
      for (int line = 0; line < 40; ++line)
        p.drawText(QPointF(50, 60 + line * 18), QStringLiteral("Pagina %1, regel %2 van de handleiding").arg(page + 1).arg(line + 1));
    }
  }
  QPDF pdf;
  pdf.processFile(plain.toLocal8Bit().constData());
  QPDFWriter out(pdf, path.toLocal8Bit().constData());
  out.setObjectStreamMode(qpdf_o_generate);
  out.setStreamDataMode(qpdf_s_uncompress);
  out.write();
  QFile::remove(plain);
}

QQuickItem* openItem(ViewerWindow& v, const char* name) {
  QQuickItem* found = nullptr;
  spinUntil([&] {
    found = v.item(name);
    return found && found->isVisible() && found->isEnabled();
  }, 60000);
  return found;
}

TEST(CompressWindow, TheResultGivesTheSizesOnDisk) {
  ViewerWindow v;
  v.pdfPath = v.home.filePath(QStringLiteral("handleiding.pdf"));
  writeCompactPdf(v.pdfPath);
  openViewer(v);
  if (HasFatalFailure()) return;
  const quint64 onDisk = static_cast<quint64>(QFileInfo(v.pdfPath).size());

  QObject* flows = v.state->property("flows").value<QObject*>();
  ASSERT_NE(flows, nullptr);
  QMetaObject::invokeMethod(flows, "compress");
  QQuickItem* lossless = openItem(v, "compress-level-0");
  ASSERT_NE(lossless, nullptr) << "no compress dialog";
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(lossless));
  QQuickItem* run = openItem(v, "compress-run");
  ASSERT_NE(run, nullptr);
  // The action stands beside "Sluiten" at the end of the button box, with
  // no room kept for a hidden one.
  QQuickItem* close = v.item("compress-close");
  ASSERT_NE(close, nullptr);
  QQuickItem* box = close->parentItem();
  while (box && !box->inherits("QQuickDialogButtonBox")) box = box->parentItem();
  ASSERT_NE(box, nullptr);
  const auto expectAtTheEnd = [close, box](QQuickItem* action) {
    EXPECT_LT(action->mapToScene(QPointF(0, 0)).x() - close->mapToScene(QPointF(close->width(), 0)).x(), 24.0);
    EXPECT_NEAR(action->mapToScene(QPointF(action->width(), 0)).x(),
                box->mapToScene(QPointF(box->width() - box->property("rightPadding").toReal(), 0)).x(), 2.0);
  };
  expectAtTheEnd(run);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(run));
  QQuickItem* result = v.item("compress-result");
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(spinUntil([&] { return !result->property("text").toString().isEmpty(); }, 60000))
      << "no result; error: " << (v.item("compress-error") ? v.item("compress-error")->property("text").toString().toStdString() : "");
  const QString line = result->property("text").toString();

  // Saved as "klein": the copy is the file the line spoke of.
  QQuickItem* save = openItem(v, "compress-save");
  ASSERT_NE(save, nullptr) << "not smaller: " << line.toStdString();
  QTest::qWait(100);
  expectAtTheEnd(save);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(save));
  QQuickItem* field = saveNameField(v.window);
  ASSERT_NE(field, nullptr) << "no save dialog";
  QTest::qWait(300);
  // First onto the document itself: the chooser asks, and "Annuleren" keeps
  // the file byte for byte.
  QFile original(v.pdfPath);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  original.close();
  typeSaveName(v.window, field, QStringLiteral("handleiding.pdf"));
  QTest::keyClick(v.window, Qt::Key_Return);
  EXPECT_EQ(replaceQuestionText(v.window), v.pdfPath + QStringLiteral(" bestaat al. Wil je het vervangen?"));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), before);
  original.close();
  typeSaveName(v.window, field, QStringLiteral("klein"));
  QQuickItem* accept = acceptButton(field);
  ASSERT_NE(accept, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(accept));
  const QString copy = v.home.filePath(QStringLiteral("klein.pdf"));
  ASSERT_TRUE(spinUntil([&] { return QFile::exists(copy) && QFileInfo(copy).size() > 0; }, 10000));
  const quint64 written = static_cast<quint64>(QFileInfo(copy).size());

  app::PdfCompressed sizes;
  sizes.originalSize = onDisk;
  sizes.newSize = written;
  EXPECT_EQ(line.toStdString(), app::compressResultText(sizes).toStdString()) << "file " << onDisk << " bytes, copy " << written << " bytes";
}

}  // namespace
}  // namespace folvane::test
