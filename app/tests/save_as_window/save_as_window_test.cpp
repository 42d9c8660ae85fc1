// "Opslaan als" (Ctrl+Shift+S) in the program's window with the program's
// own save dialog: a name typed without ".pdf", a full path typed into the
// name field, and a name typed in an empty folder reached through the
// dialog's list each write the document there (".pdf" added when missing).
// Names as long as the file system allows are saved with nothing left
// beside them; a longer one is refused: the dialog comes back with the name
// and shows the reason in Dutch.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <qpdf/QPDF.hh>

#include "support/each_case_alone.h"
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

// qpdf --check finds the file sound.
void expectChecked(const QString& path) {
  QProcess check;
  check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

QString noticeOf(ViewerWindow& v) {
  QQuickItem* notice = v.item("viewerNotice");
  return notice ? notice->property("text").toString() : QString();
}

TEST(SaveAsWindow, TheLongestNamesAreSavedAndALongerOneIsRefusedInDutch) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  QString twoByte;
  for (int i = 0; i < 118; ++i) twoByte += QChar(0xE9);  // é: 236 bytes
  const struct {
    const char* what;
    QString name;
  } cases[] = {
      {"250 bytes of ASCII", QString(246, u'c') + QStringLiteral(".pdf")},
      {"240 bytes of two-byte characters", twoByte + QStringLiteral(".pdf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = v.home.filePath(QString::fromLatin1(c.what).replace(u' ', u'-'));
    ASSERT_TRUE(QDir().mkpath(folder));
    QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QQuickItem* field = saveNameField(v.window);
    ASSERT_NE(field, nullptr) << "no save dialog";
    QTest::qWait(300);
    // Set as typed: the test's keys carry Latin-1 only.
    field->setProperty("text", folder + u'/' + c.name);
    QTest::keyClick(v.window, Qt::Key_Return);
    const QString expected = folder + u'/' + c.name;
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(expected) && noticeOf(v).startsWith(u"Opgeslagen"); }, 15000))
        << noticeOf(v).toStdString();
    expectChecked(expected);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{c.name})
        << "something was left beside it";
    ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the dialog stayed open";
    QTest::qWait(300);
  }

  // 256 bytes: more than the file system allows. The dialog again in the
  // same folder with the same name, and the reason in Dutch in the dialog
  // itself (a notice behind it would go unseen).
  const QString tooLong = QString(252, u'd') + QStringLiteral(".pdf");
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QQuickItem* field = saveNameField(v.window);
  ASSERT_NE(field, nullptr) << "no save dialog";
  QTest::qWait(300);
  field->setProperty("text", v.home.filePath(tooLong));
  QTest::keyClick(v.window, Qt::Key_Return);
  QString reason;
  ASSERT_TRUE(spinUntil([&] {
    QQuickItem* again = saveNameField(v.window, 0);
    QQuickItem* error = v.item("fileChooserError");
    reason = error && error->isVisible() ? error->property("text").toString() : QString();
    return again && again->property("text").toString() == tooLong && !reason.isEmpty();
  }, 15000)) << "the dialog did not come back with the name and the reason";
  EXPECT_EQ(reason, QStringLiteral("Opslaan mislukt: De bestandsnaam is te lang."));
  QObject* dialog = findObject(v.window, QStringLiteral("flowSaveDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->property("currentFolder").toUrl().toLocalFile(), v.home.path());
  QTest::keyClick(v.window, Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; }));
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
