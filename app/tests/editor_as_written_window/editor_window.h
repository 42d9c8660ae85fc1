// The program window of the editor tests on a real X server: a page of a
// PDF opened with the text tool on, a line clicked into the inline editor,
// and where the editor draws its lines, next to where poppler reads the
// page's words.
#pragma once

#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <utility>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {

inline constexpr int kCoreTimeoutMs = 60000;

// Page `page` of a Debian manual (`gzipped`, a .pdf.gz under
// /usr/share/doc) alone in a PDF of the test's folder; empty on failure.
QString manualPage(const QTemporaryDir& dir, const QString& gzipped, int page);

// Page 9 of Debian's nettle manual (pdfTeX): a CMR10 paragraph, then a code
// example in CMTT10 whose first block is "#include <stdio.h>" and
// "#include <stdlib.h>".
QString nettlePage(const QTemporaryDir& dir);

// The baseline (points from the page's top) poppler gives the word: its box
// runs from the font's ascent to its descent (the font descriptor's, when it
// has one; Adobe's for the standard fonts).
double popplerBaseline(const QString& pdf, const QString& word, double ascent, double descent);

// The font descriptor's ascent and descent of the font named `name`.
std::pair<double, double> descriptorHeights(const QString& pdf, const QString& name);

// A line of poppler's words: (xMin, xMax) of each word whose box starts
// within a point of `top` (points from the page's top), left to right.
QList<std::pair<double, double>> popplerLine(const QString& pdf, double top);

// The top (yMin) poppler gives the first word `word`.
double popplerTop(const QString& pdf, const QString& word);

// The field's lines as they are drawn: text and width in points.
QList<std::pair<QString, double>> drawnLines(QQuickItem* field, QQuickItem* page, double pageWidthPt);

// The field's lines as they are drawn: text (white space runs made one
// space) and left end in points from the page's left.
QList<std::pair<QString, double>> drawnLefts(QQuickItem* field, QQuickItem* page, double pageWidthPt);

struct EditorWindow {
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* page = nullptr;
  QSizeF pagePt;

  ~EditorWindow() { delete window.data(); }

  void open(const QTemporaryDir& home, const QString& pdf, QSizeF size, int width = 1360) {
    pagePt = size;
    saved = pdf;
    QString error;
    window = openProgramWindow(engine, home, {pdf}, width, error);
    ASSERT_NE(window, nullptr) << error.toStdString();
    window->setHeight(1060);
    ASSERT_TRUE(spinUntil(
        [&] {
          page = shownItem(window, "pageImage-0");
          return page && page->property("hasImage").toBool();
        },
        kCoreTimeoutMs))
        << "the page was not drawn";
    QTest::qWait(350);  // the viewer's fade-in
    QTest::keyClick(window, Qt::Key_T);
    // The text tool is on once its hint shows.
    ASSERT_TRUE(spinUntil([&] { return shownText(window, "viewerNotice").startsWith(QStringLiteral("Klik op tekst")); }, kCoreTimeoutMs));
    // A click lands on a block once the page's blocks are read.
    ASSERT_TRUE(spinUntil([&] { return shownItem(window, "textHotspot") != nullptr; }, kCoreTimeoutMs))
        << "the page's text blocks were not read";
  }

  // The editor of the line at `baseline` points from the page's top,
  // opened with a click `above` points over it and its font looked up.
  QQuickItem* edit(double x, double baseline, double above = 3) {
    // The page is clicked where it stands once it stands still: a bar that
    // slides in or a zoom fitted anew moves it after a resize.
    if (!waitUntilSteady(page, kCoreTimeoutMs)) ADD_FAILURE() << "the page kept moving";
    const QPointF at = page->mapToScene(
        QPointF(x / pagePt.width() * page->width(), (baseline - above) / pagePt.height() * page->height()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QQuickItem* field = nullptr;
    if (!spinUntil([&] { return (field = shownItem(window, "inlineTextField")) && field->hasActiveFocus(); },
                   kCoreTimeoutMs)) {
      const QQuickItem* focus = window->activeFocusItem();
      ADD_FAILURE() << "no editor: clicked at (" << at.x() << ", " << at.y() << ") on the page at "
                    << page->mapToScene(QPointF(0, 0)).x() << ", " << page->mapToScene(QPointF(0, 0)).y()
                    << ", new box " << (shownItem(window, "placementTextField") ? "opened" : "not opened")
                    << ", focus on " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
      return nullptr;
    }
    spinUntil(
        [&] {
          const QString status = shownText(window, "fontChipStatus");
          return !status.isEmpty() && status != QStringLiteral("zoeken…");
        },
        kCoreTimeoutMs);
    QTest::qWait(300);  // laid out in the face and at the place found
    return field;
  }

  // Where the field's lines lie: each line's baseline, points from the
  // page's top.
  QList<double> baselines(QQuickItem* field) {
    QList<double> list;
    auto* document = field->property("textDocument").value<QQuickTextDocument*>();
    const double top = page->mapToScene(QPointF(0, 0)).y();
    for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
      const QTextLayout* layout = block.layout();
      for (int i = 0; layout && i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const double y = field->mapToScene(QPointF(0, layout->position().y() + line.y() + line.ascent())).y();
        list << (y - top) / page->height() * pagePt.height();
      }
    }
    return list;
  }

  // Where the white box the field lies in starts: points from the page's
  // top.
  double boxTop(QQuickItem* field) const {
    const double top = page->mapToScene(QPointF(0, 0)).y();
    return (field->parentItem()->mapToScene(QPointF(0, 0)).y() - top) / page->height() * pagePt.height();
  }

  // Ctrl+S, and the save has ended: the page as the file now holds it.
  void save() {
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QObject* session = shownItem(window, "viewer")->property("viewerState").value<QObject*>()->property("session").value<QObject*>();
    ASSERT_TRUE(spinUntil([&] { return !session->property("dirty").toBool() && !session->property("busy").toBool(); },
                          kCoreTimeoutMs))
        << "Ctrl+S did not save";
  }
  QString saved;  // the file opened, written by save()

  QString focused() const {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName() : QString();
  }
};


}  // namespace folvane::test
