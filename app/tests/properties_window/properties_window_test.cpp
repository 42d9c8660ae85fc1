// "Documenteigenschappen" (Alt+Enter) in the program's window: every field
// shows its label, the ones holding a value as well as the empty ones.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>

#include "support/viewer_window.h"

namespace folvane::test {
namespace {

// A document with a title, an author, a creator and a producer; subject and
// keywords stay empty.
void writeDescribedPdf(const QString& path) {
  const QString plain = path + QStringLiteral(".plain");
  writePdf(plain);
  QPDF pdf;
  pdf.processFile(plain.toLocal8Bit().constData());
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Jaarverslag"));
  info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString("Els de Vries"));
  info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Tekstverwerker 3"));
  info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("PDF-maker 9"));
  pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
  QPDFWriter writer(pdf, path.toLocal8Bit().constData());
  writer.write();
  QFile::remove(plain);
}

TEST(PropertiesWindow, EveryFieldShowsItsLabel) {
  ViewerWindow v;
  v.pdfPath = v.home.filePath(QStringLiteral("jaarverslag.pdf"));
  writeDescribedPdf(v.pdfPath);
  openViewer(v);
  if (HasFatalFailure()) return;

  QTest::keyClick(v.window, Qt::Key_Return, Qt::AltModifier);
  ASSERT_TRUE(spinUntil([&] {
    QObject* popup = findObject(v.window, QStringLiteral("metadataDialog"));
    return popup && popup->property("opened").toBool();
  }, 10000)) << "Alt+Enter opened no properties dialog";
  QTest::qWait(200);

  const QStringList labels{"Titel", "Auteur", "Onderwerp", "Trefwoorden", "Gemaakt met", "PDF-producent"};
  const QStringList values{"Jaarverslag", "Els de Vries", "", "", "Tekstverwerker 3", "PDF-maker 9"};
  for (int i = 0; i < labels.size(); ++i) {
    QQuickItem* field = v.item(qPrintable(QStringLiteral("metadata-field-%1").arg(i)));
    ASSERT_NE(field, nullptr) << "field " << i;
    EXPECT_EQ(field->property("text").toString(), values[i]) << labels[i].toStdString();
    QQuickItem* label = v.item(qPrintable(QStringLiteral("metadata-label-%1").arg(i)));
    ASSERT_NE(label, nullptr) << labels[i].toStdString() << " has no label";
    EXPECT_EQ(label->property("text").toString(), labels[i]);
    EXPECT_TRUE(label->isVisible()) << labels[i].toStdString();
    EXPECT_GT(label->width(), 0);
    // Above its field, not over the text in it.
    const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const QRectF fieldBox = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    EXPECT_LE(labelBox.bottom(), fieldBox.top() + 1) << labels[i].toStdString();
  }
}

}  // namespace
}  // namespace folvane::test
