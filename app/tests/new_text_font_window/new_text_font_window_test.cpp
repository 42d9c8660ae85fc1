// A new text box in the program window on a real X server, on a page set in
// a font this computer has only under another name ("Nimbus Roman No9 L",
// which fontconfig shows in Nimbus Roman): the text style bar, the box's
// editor while typing and the saved file use one and the same font, and the
// file carries only the glyphs typed, so one line adds a few kilobytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

#include "support/font_checks.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"
#include "support/text_edit_checks.h"

namespace folvane::test {
namespace {

constexpr int kCoreTimeoutMs = 60000;

// The page's place in the window; empty once it is gone.
QRectF pageRect(QQuickItem* page) {
  return page ? QRectF(page->mapToScene(QPointF(0, 0)), page->size()) : QRectF();
}

std::string describe(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The item with the keyboard focus, by type and name (a focus scope often has no name).
QString focusName(QQuickWindow* window) {
  const QQuickItem* item = window->activeFocusItem();
  if (!item) return QStringLiteral("nothing");
  return QString::fromLatin1(item->metaObject()->className()) + QStringLiteral(" \"") + item->objectName() +
         QStringLiteral("\"");
}

TEST(NewTextFontWindow, StyleBarEditorAndSavedFileShowOneFont) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // DejaVu Serif renamed "Nimbus Roman No9 L", set by Ghostscript as a subset.
  const QString fontFolder = home.filePath(QStringLiteral("fonts-of-the-maker"));
  ASSERT_TRUE(QDir().mkpath(fontFolder));
  int code = -1;
  const QString renamed = toolOutput(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral(FOLVANE_SOURCE_DIR "/app/tests/support/rename_font.py"),
       QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"),
       fontFolder + QStringLiteral("/NimbusRomanNo9L-Regular.ttf"), QStringLiteral("Nimbus Roman No9 L"),
       QStringLiteral("Regular")},
      &code);
  ASSERT_EQ(code, 0) << renamed.toStdString();
  const QString path = home.filePath(QStringLiteral("brief.pdf"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(subsetPage(home, fontFolder, QStringLiteral("NimbusRomanNo9L-Regular")));
  }
  const qint64 before = QFileInfo(path).size();
  const QStringList fontsBefore = fontRows(path);

  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {path}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  std::unique_ptr<QQuickWindow> owned(window.data());
  QPointer<QQuickItem> page;
  ASSERT_TRUE(spinUntil(
      [&] {
        page = shownItem(window, "pageImage-0");
        return page && page->property("hasImage").toBool();
      },
      kCoreTimeoutMs))
      << "the first page was not drawn";
  QTest::qWait(350);  // the viewer's fade-in
  QObject* viewerState = shownItem(window, "viewer")->property("viewerState").value<QObject*>();
  QObject* session = viewerState->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);

  // The text tool takes the page's style for new text.
  QTest::keyClick(window, Qt::Key_T);
  ASSERT_TRUE(spinUntil([&] { return !styleBarFamily(window).isEmpty() &&
                                     styleBarFamily(window) != QStringLiteral("Helvetica"); },
                        kCoreTimeoutMs))
      << "style bar: " << styleBarFamily(window).toStdString();

  // A click on an empty part of the page (between its two lines) starts a
  // box, once the page's text is read; type one line.
  page = shownItem(window, "pageImage-0");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(waitUntilSteady(page, kCoreTimeoutMs)) << "the page kept moving";
  const QRectF pageThen = pageRect(page);
  const QPointF at = page->mapToScene(QPointF(page->width() * 0.3, page->height() * 0.2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = shownItem(window, "placementTextField")) && field->hasActiveFocus(); },
                        kCoreTimeoutMs))
      << "no box editor: field " << (field ? "shown" : "missing") << ", window "
      << (window->isActive() ? "active" : "inactive") << ", focus on " << focusName(window).toStdString()
      << ", notice \"" << shownText(window, "viewerNotice").toStdString() << "\", tool "
      << viewerState->property("tool").toString().toStdString() << ", " << session->property("pendingCount").toInt()
      << " pending, selected \"" << session->property("selectedId").toString().toStdString() << "\", clicked at ("
      << at.x() << ", " << at.y() << ") on the page at " << describe(pageThen) << ", now "
      << (shownItem(window, "pageImage-0") == page.data() ? describe(pageRect(page)) : std::string("another page item"));
  for (const QChar c : QStringLiteral("Nieuwe regel")) QTest::keyClick(window, c.toLatin1());
  ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == QStringLiteral("Nieuwe regel"); }));
  QTest::qWait(200);  // the typed line laid out

  const QString shown = styleBarFamily(window);
  const QString drawn = editorFamily(field);
  EXPECT_EQ(plainFontName(drawn), plainFontName(shown)) << "style bar " << shown.toStdString() << ", editor " << drawn.toStdString();

  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownItem(window, "placementTextField") == nullptr; })) << "typing goes on";
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !session->property("dirty").toBool() && !session->property("busy").toBool(); },
                        kCoreTimeoutMs))
      << "Ctrl+S did not save";

  // One new font in the file: the one shown, embedded as a tagged subset
  // with its text extractable.
  QStringList added;
  for (const QString& row : fontRows(path)) {
    if (!fontsBefore.contains(row)) added << row;
  }
  ASSERT_EQ(added.size(), 1) << added.join(u'\n').toStdString();
  const QRegularExpressionMatch row = QRegularExpression(
      QStringLiteral("^([A-Z]{6})\\+(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s*$"))
                                          .match(added.first());
  ASSERT_TRUE(row.hasMatch()) << added.first().toStdString();
  EXPECT_TRUE(plainFontName(row.captured(2)).startsWith(plainFontName(shown))) << row.captured(2).toStdString() << " for "
                                                                << shown.toStdString();
  EXPECT_EQ(row.captured(3), QStringLiteral("yes")) << "embedded";
  EXPECT_EQ(row.captured(4), QStringLiteral("yes")) << "a subset";
  EXPECT_EQ(row.captured(5), QStringLiteral("yes")) << "with its text";
  EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                  .contains(QStringLiteral("Nieuwe regel")));
  EXPECT_LT(QFileInfo(path).size() - before, 30 * 1024) << "from " << before << " to " << QFileInfo(path).size();
  toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
  EXPECT_EQ(code, 0);
  // poppler draws the page with the embedded font, without errors.
  const QString said = toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"),
                                                              QStringLiteral("-png"), path, home.filePath("shown")},
                                  &code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(said.contains(QStringLiteral("Error"))) << said.toStdString();
}

}  // namespace
}  // namespace folvane::test
