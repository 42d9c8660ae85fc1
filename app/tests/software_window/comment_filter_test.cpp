// The program's window drawn by Qt Quick's software renderer, as the program
// draws where OpenGL runs on the processor: the comment panel's chosen
// filter shows its face in the theme's colour, not its white text alone on
// the panel, also after another filter is chosen (the filters are made
// again then).
#include <gtest/gtest.h>

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/theme/theme.h"
#include "support/button_face.h"
#include "support/commented_pdf.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {
namespace {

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
    expectFilledWith(window->grabWindow(), button, want);
  }
  delete window;
  engine.reset();
  settle();
}

}  // namespace
}  // namespace folvane::test
