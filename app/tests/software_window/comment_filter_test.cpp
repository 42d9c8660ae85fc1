// The program's window drawn by Qt Quick's software renderer, as the program
// draws where OpenGL runs on the processor: the comment panel's chosen
// filter shows its face in the theme's colour, not its white text alone on
// the panel, also after another filter is chosen (the filters are made
// again then).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "core/theme/theme.h"
#include "support/commented_pdf.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {
namespace {

int distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour on `button`'s face, beside its text.
QColor faceOf(QQuickWindow* window, QQuickItem* button) {
  const QImage shot = window->grabWindow();
  return shot.pixelColor(button->mapToScene(QPointF(6, button->height() / 2)).toPoint());
}

TEST(SoftwareWindow, TheChosenCommentFilterShowsItsFace) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString pdf = home.filePath(QStringLiteral("opmerkingen.pdf"));
  {
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(commentedPdf());
  }
  auto engine = std::make_unique<QQmlEngine>();
  QString error;
  QQuickWindow* window = openProgramWindow(*engine, home, {pdf}, 1280, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
  const auto item = [&](const char* name) { return shownItem(window, name); };
  ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                        30000));
  QTest::qWait(400);  // the viewer's fade-in

  // The comment tool by its key; the panel lists the document's threads.
  QTest::keyClick(window, Qt::Key_O);
  ASSERT_TRUE(spinUntil([&] { return item("commentFilter-0") && item("commentFilter-1"); }, 30000))
      << "the panel shows no filters";
  const QColor want = app::Theme::instance().secondary();
  for (const char* chosen : {"commentFilter-0", "commentFilter-1"}) {
    SCOPED_TRACE(chosen);
    QQuickItem* button = item(chosen);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitUntilSteady(button, 5000));
    if (!button->property("highlighted").toBool()) {
      clickCentre(window, button);
      ASSERT_TRUE(spinUntil([&] { return item(chosen) && item(chosen)->property("highlighted").toBool(); }, 5000));
      button = item(chosen);
      ASSERT_TRUE(waitUntilSteady(button, 5000));
    }
    const QColor got = faceOf(window, button);
    EXPECT_LT(distance(got, want), 40) << got.name().toStdString() << " instead of " << want.name().toStdString();
  }
  delete window;
  engine.reset();
  settle();
}

}  // namespace
}  // namespace folvane::test
