// The viewer's toolbar in the program window on a real X server: a text box
// selected under the read tool brings the text style bar in place of the
// hint; a document nothing can be done to (no text recognition, compression
// or certificate signing) shows no tools menu and no tool entries in "Meer".
#include <gtest/gtest.h>

#include <QProcess>

#include "support/each_case_alone.h"
#include "support/program_viewer.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

class ViewerToolbarWindow : public ProgramViewerTest {
 protected:
  QString tool() const { return state_->property("tool").toString(); }
  void click(QQuickItem* item, QPointF at) {
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
  }
};

TEST_F(ViewerToolbarWindow, ATextBoxSelectedUnderTheReadToolShowsTheTextStyleBar) {
  ASSERT_TRUE(home_.isValid());
  const QString path = home_.filePath(QStringLiteral("brief.pdf"));
  writeTextPdf(path, {QStringLiteral("Hallo wereld")});
  open(path, 1360);
  if (HasFatalFailure()) return;
  EXPECT_NE(shown(QStringLiteral("toolHint")), nullptr);
  EXPECT_EQ(shown(QStringLiteral("textStyleBar")), nullptr);

  // A new text box, typed in, then the read tool.
  QTest::keyClick(window_, Qt::Key_T);
  ASSERT_TRUE(spinUntil([&] { return tool() == QStringLiteral("text"); }));
  QQuickItem* page = shown(QStringLiteral("pageImage-0"));
  click(page, QPointF(page->width() * 0.4, 300));
  QString id;
  ASSERT_TRUE(spinUntil([&] { return !(id = session()->property("selectedId").toString()).isEmpty(); }, 5000))
      << "no text box was made";
  for (const char c : QByteArray("Hoi")) QTest::keyClick(window_, c);
  QTest::keyClick(window_, Qt::Key_Escape);
  spinUntil([] { return false; }, 300);
  QTest::keyClick(window_, Qt::Key_V);
  ASSERT_TRUE(spinUntil([&] { return tool() == QStringLiteral("read"); }));
  QMetaObject::invokeMethod(session(), "select", Q_ARG(QString, id));
  ASSERT_TRUE(spinUntil([&] { return session()->property("selectedId").toString() == id; }));

  EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("textStyleBar")) != nullptr; }, 2000))
      << "the hint stays in place of the style bar";
  EXPECT_EQ(shown(QStringLiteral("toolHint")), nullptr);

  // Nothing selected: the read tool's hint again.
  QMetaObject::invokeMethod(session(), "select", Q_ARG(QString, QString()));
  EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("toolHint")) != nullptr; }, 2000));
  EXPECT_EQ(shown(QStringLiteral("textStyleBar")), nullptr);
}

// A document whose permissions allow no change and that carries no
// signature to take off: none of the three tools is offered.
TEST_F(ViewerToolbarWindow, WithoutToolEntriesTheToolsMenuTakesNoRoomAndMeerListsNone) {
  ASSERT_TRUE(home_.isValid());
  const QString plain = home_.filePath(QStringLiteral("plain.pdf"));
  const QString locked = home_.filePath(QStringLiteral("alleen lezen.pdf"));
  writeTextPdf(plain, {QStringLiteral("Eerste"), QStringLiteral("Tweede")});
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {plain, QStringLiteral("--encrypt"), QString(), QStringLiteral("eigenaar"),
                                      QStringLiteral("256"), QStringLiteral("--modify=none"), QStringLiteral("--"),
                                      locked});
  ASSERT_TRUE(qpdf.waitForFinished(30000));
  ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();

  open(locked, 1360);
  if (HasFatalFailure()) return;
  QQuickItem* tools = findIn(window_->contentItem(), QStringLiteral("toolsMenuAnchor"));
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->isVisible());
  EXPECT_EQ(tools->width(), 0);
  EXPECT_EQ(tools->implicitWidth(), 0);

  // Narrower: the tool entries of "Meer" are left out.
  window_->setWidth(900);
  QQuickItem* more = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (more = shown(QStringLiteral("moreMenuAnchor"))) != nullptr; }));
  QObject* menu = more->property("menu").value<QObject*>();
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "toggle");
  ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }));
  const int count = menu->property("count").toInt();
  int entries = 0;
  for (int i = 0; i < count; ++i) {
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
    if (!entry) continue;
    const QString text = entry->property("text").toString();
    if (text == QStringLiteral("Tekst herkennen (OCR)…") || text == QStringLiteral("PDF verkleinen…") ||
        text == QStringLiteral("Ondertekenen met certificaat…")) {
      EXPECT_FALSE(entry->isVisible()) << text.toStdString();
      EXPECT_EQ(entry->height(), 0) << text.toStdString();
      ++entries;
    }
  }
  EXPECT_EQ(entries, 3);
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
