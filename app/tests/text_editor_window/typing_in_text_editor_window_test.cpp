// Typing in the editor of existing text in the program window on a real X
// server: the editor opens on a page's text, takes typed keys and AltGr
// characters, and bold (which lays the text out again in a new face) keeps
// the program running and the typed text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

QQuickItem* findIn(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
  if (match(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, match)) return found;
  }
  return nullptr;
}

TEST(TypingInTheTextEditor, KeysAltGrAndBoldKeepTheTextAndTheProgram) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString path = home.filePath("brief.pdf");
  writeTextPdf(path, {QStringLiteral("Hallo wereld")});
  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {path}, 1360, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  const auto named = [&](const QString& prefix) {
    return findIn(window->contentItem(),
                  [&](QQuickItem* i) { return i->objectName().startsWith(prefix) && i->isVisible(); });
  };
  const auto field = [&]() -> QQuickItem* {
    if (QQuickItem* inline_ = named("inlineTextField")) return inline_;
    return named("placementTextField");
  };
  const auto text = [&] { return field() ? field()->property("text").toString() : QStringLiteral("<geen editor>"); };

  ASSERT_TRUE(spinUntil([&] { return named("pageImage-0") && named("pageImage-0")->property("hasImage").toBool(); },
                        30000));
  spinUntil([] { return false; }, 350);  // the viewer's fade-in
  QTest::keyClick(window, Qt::Key_T);
  QQuickItem* hotspot = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (hotspot = named("textHotspot")) != nullptr; }, 20000));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                    hotspot->mapToScene(QPointF(hotspot->width() / 2, hotspot->height() / 2)).toPoint());
  ASSERT_TRUE(spinUntil([&] { return field() && field()->hasActiveFocus(); }, 5000));

  // The opened text is selected: typing replaces it.
  typeAsKeys(window, QStringLiteral("Hoi"));
  QTest::sendKeyEvent(QTest::Click, window, Qt::Key_B, QStringLiteral("”"), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(spinUntil([&] { return text() == QStringLiteral("Hoi”"); }, 2000)) << text().toStdString();

  // Bold lays the text out in another face; the window draws it and typing
  // goes on in the same text.
  QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
  spinUntil([] { return false; }, 500);
  ASSERT_FALSE(window.isNull());
  ASSERT_TRUE(spinUntil([&] { return field() && field()->hasActiveFocus(); }, 5000)) << text().toStdString();
  typeAsKeys(window, QStringLiteral(" daar"));
  EXPECT_TRUE(spinUntil([&] { return text() == QStringLiteral("Hoi” daar"); }, 2000)) << text().toStdString();
  spinUntil([] { return false; }, 300);  // a few frames in the new face

  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return field() == nullptr; }, 3000));
  delete window.data();
}

}  // namespace
}  // namespace folvane::test
