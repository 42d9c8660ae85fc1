// Names pasted or typed into the program's file chooser at Save as: one
// holding a line break or a tab (shown without it, "regeleen", but written
// with it) is refused with its reason, and one with a "/" whose folder does
// not exist says that the "/" separates folders; the chooser stays open
// and nothing is written. A plain name after them saves.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "support/each_case_alone.h"
#include "support/save_dialog.h"
#include "support/viewer_window.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

// The name field's text replaced by `text` through the clipboard, as a
// name copied from elsewhere is pasted.
void pasteName(QQuickWindow* window, QQuickItem* field, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(field));
  QTest::qWait(50);
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
  QTest::qWait(50);
}

TEST(TypedNamesWindow, ControlCharactersAndSlashesAreRefusedWithTheirReason) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QStringList before = QDir(v.home.path()).entryList(QDir::Files);

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QQuickItem* field = saveNameField(v.window);
  ASSERT_NE(field, nullptr) << "no chooser";
  QTest::qWait(300);  // its opening

  const QString control = QStringLiteral(
      "Een bestandsnaam kan geen regeleinde, tab of ander stuurteken bevatten. Typ de naam opnieuw.");
  struct Case {
    const char* what;
    QString name;
    QString reason;
  };
  const Case cases[] = {
      {"a pasted line break", QStringLiteral("regel\neen"), control},
      {"a pasted tab", QStringLiteral("kolom\tnaam.pdf"), control},
      {"a carriage return", QStringLiteral("brief\r"), control},
      {"a slash in the name", QStringLiteral("<b>x</b>"),
       QStringLiteral("Een \"/\" scheidt mappen en kan niet in een bestandsnaam staan; de map \"") +
           v.home.filePath(QStringLiteral("<b>x<")) + QStringLiteral("\" bestaat niet.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pasteName(v.window, field, c.name);
    ASSERT_EQ(field->property("text").toString(), c.name) << "the paste did not reach the field";
    QTest::keyClick(v.window, Qt::Key_Return);
    QString shown;
    EXPECT_TRUE(spinUntil([&] {
      QQuickItem* error = shownItem(v.window, QStringLiteral("fileChooserError"));
      shown = error ? error->property("text").toString() : QString();
      return shown == c.reason;
    })) << shown.toStdString();
    QTest::qWait(300);
    EXPECT_EQ(saveNameField(v.window, 0), field) << "the chooser closed";
    EXPECT_EQ(QDir(v.home.path()).entryList(QDir::Files), before) << "something was written";
  }

  // A name as it should be saves.
  typeSaveName(v.window, field, QStringLiteral("regel een"));
  QTest::keyClick(v.window, Qt::Key_Return);
  const QString written = v.home.filePath(QStringLiteral("regel een.pdf"));
  EXPECT_TRUE(spinUntil([&] { return QFile::exists(written) && QFileInfo(written).size() > 0; }, 10000))
      << "the plain name was not saved";
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
