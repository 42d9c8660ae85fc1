// Text recognition in the program window on a real X server: a scan of
// tightly set invoice lines (narrow spaces between the words) is recognised
// through the tools menu and the recognition dialog; then Ctrl+F and the
// redaction tool's text search each find the two words "NL91 ABNA" of one
// line as one phrase.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// An A4 page that holds only a 300 dpi picture of three lines of serif text
// whose spaces are set 1.2 points narrower than the font's own.
bool writeScan(const QString& path) {
  const double dotsPerPoint = 300.0 / 72.0;
  QImage picture(qRound(595 * dotsPerPoint), qRound(842 * dotsPerPoint), QImage::Format_Grayscale8);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(qRound(11 * dotsPerPoint));
    font.setWordSpacing(-1.2 * dotsPerPoint);
    p.setFont(font);
    p.setPen(Qt::black);
    const char* lines[] = {"Betaal het bedrag binnen veertien dagen.",
                           "IBAN voor de betaling: NL91 ABNA 0417 1643 00",
                           "Ten name van Pieter de Vries te Utrecht."};
    double baseline = 82 * dotsPerPoint;
    for (const char* line : lines) {
      p.drawText(QPointF(72 * dotsPerPoint, baseline), QString::fromLatin1(line));
      baseline += 15.4 * dotsPerPoint;
    }
  }
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setResolution(300);
  QPainter p(&pdf);
  if (!p.isActive()) return false;
  p.drawImage(QRectF(0, 0, pdf.width(), pdf.height()), picture);
  return p.end();
}


void typeText(QQuickWindow* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

TEST(RecognisedTextWindow, TwoWordsOfALineAreFoundAsOnePhrase) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString scan = home.filePath(QStringLiteral("factuur.pdf"));
  ASSERT_TRUE(writeScan(scan));
  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {scan}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  std::unique_ptr<QQuickWindow> owned(window.data());
  ASSERT_TRUE(spinUntil(
      [&] {
        QQuickItem* page = shownItem(window, "pageImage-0");
        return page && page->property("hasImage").toBool();
      },
      kCoreTimeoutMs))
      << "the first page was not drawn";
  QTest::qWait(350);  // the viewer's fade-in

  // Tools menu, "Tekst herkennen (OCR)…", then the dialog's run button.
  clickCentre(window, shownItem(window, "toolsMenuButton"));
  QQuickItem* entry = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (entry = shownItem(window, "menu-recognizeText")) != nullptr; }))
      << "the tools menu did not open";
  ASSERT_TRUE(entry->isEnabled()) << "text recognition is not offered";
  QTest::qWait(200);  // the menu's opening transition
  clickCentre(window, entry);
  QQuickItem* run = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (run = shownItem(window, "ocrRun")) != nullptr; }, 10000))
      << "the recognition dialog did not open";
  ASSERT_TRUE(spinUntil([&] { return run->isEnabled(); }, kCoreTimeoutMs)) << "nothing to recognise";
  QTest::qWait(200);  // the dialog's opening transition
  clickCentre(window, run);
  ASSERT_TRUE(spinUntil([&] { return shownItem(window, "ocrRun") == nullptr; }, kCoreTimeoutMs))
      << "recognition did not end: " << shownText(window, "ocrError").toStdString();

  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] {
    QQuickItem* field = shownItem(window, "search-field");
    return field && field->hasActiveFocus();
  })) << "no search field";
  typeText(window, QStringLiteral("NL91 ABNA"));
  EXPECT_TRUE(spinUntil([&] { return shownText(window, "search-status") == QStringLiteral("1 van 1"); }, kCoreTimeoutMs))
      << "status: " << shownText(window, "search-status").toStdString();
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return shownItem(window, "search-field") == nullptr; })) << "the search stays open";

  // The redaction tool's search finds the same phrase.
  QTest::keyClick(window, Qt::Key_Z);
  QQuickItem* searchButton = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (searchButton = shownItem(window, "redact-search")) != nullptr; }))
      << "no redaction bar";
  clickCentre(window, searchButton);
  ASSERT_TRUE(spinUntil([&] {
    QQuickItem* field = shownItem(window, "redact-query");
    return field && field->hasActiveFocus();
  })) << "the redaction search has no field";
  typeText(window, QStringLiteral("NL91 ABNA"));
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(spinUntil([&] { return shownText(window, "redact-result").contains(" keer gevonden op 1 pagina"); },
                        kCoreTimeoutMs))
      << "result: " << shownText(window, "redact-result").toStdString();
}

}  // namespace
}  // namespace folvane::test
