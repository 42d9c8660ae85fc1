// "Opslaan als" (Ctrl+Shift+S) in the program's window with Qt's own save
// dialog: a name typed without ".pdf", a full path typed into the name
// field, and a name typed in an empty folder reached through the dialog's
// list each write the document there (".pdf" added when missing).
#include <QDir>
#include <QFile>
#include <qpdf/QPDF.hh>

#include "support/save_dialog.h"
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

// The file is a PDF that qpdf reads.
void expectPdf(const QString& path) {
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " was not written";
  QPDF pdf;
  EXPECT_NO_THROW(pdf.processFile(path.toLocal8Bit().constData())) << path.toStdString();
}

struct Case {
  const char* name;
  QString typed;     // what the user types; "%1" is the test's home folder
  QString expected;  // the file written, relative to home
  QString into;      // a folder of the list to open first ("" for none)
};

TEST(SaveAsWindow, TypedNamesAndPathsAreSaved) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QDir(v.home.path()).mkpath(QStringLiteral("map")));
  ASSERT_TRUE(QDir(v.home.path()).mkpath(QStringLiteral("map/leeg")));

  const QList<Case> cases{
      {"a name without .pdf", QStringLiteral("kopie"), QStringLiteral("kopie.pdf"), {}},
      {"a full path", QStringLiteral("%1/map/volledig pad.pdf"), QStringLiteral("map/volledig pad.pdf"), {}},
      // The dialog opens where the document now is: map/.
      {"a name in an empty folder", QStringLiteral("nieuw.pdf"), QStringLiteral("map/leeg/nieuw.pdf"),
       QStringLiteral("leeg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QQuickItem* field = saveNameField(v.window);
    ASSERT_NE(field, nullptr) << "no save dialog";
    QTest::qWait(300);
    if (!c.into.isEmpty()) {
      // Opened from the dialog's list, as a user does.
      QQuickItem* folder = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        for (int i = 0; i < 10 && !folder; ++i) {
          QQuickItem* row = findNamed(v.window->contentItem(), QStringLiteral("fileDialogDelegate%1").arg(i));
          if (row && row->property("file").toUrl().fileName() == c.into) folder = row;
        }
        return folder != nullptr;
      })) << "the folder is not in the dialog's list";
      QTest::mouseDClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(folder));
      ASSERT_TRUE(spinUntil([&] {
        QObject* dialog = findObject(v.window, QStringLiteral("flowSaveDialog"));
        return dialog && dialog->property("currentFolder").toUrl().toLocalFile().endsWith(c.into);
      })) << "the dialog did not open the folder";
      QTest::qWait(200);
    }
    typeSaveName(v.window, field, c.typed.contains(u'%') ? c.typed.arg(v.home.path()) : c.typed);
    QQuickItem* accept = acceptButton(field);
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(accept->isEnabled()) << "the accept button is disabled with a name typed";
    QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(accept));
    const QString expected = v.home.filePath(c.expected);
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(expected); }, 10000))
        << expected.toStdString() << " was not written";
    expectPdf(expected);
    ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the dialog stayed open";
    QTest::qWait(300);
  }
}

}  // namespace
}  // namespace folvane::test
