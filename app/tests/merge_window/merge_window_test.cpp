// "PDF's samenvoegen" in the program's window: a click on "Sleep PDF's
// hierheen of klik om te bladeren" opens the file chooser, for several PDFs
// at once, and the PDFs chosen there join the list; the merged document is
// saved with its proposed name.
#include <QDir>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "support/each_case_alone.h"
#include "support/save_dialog.h"
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

QQuickItem* visibleItem(ViewerWindow& v, const QString& name, int timeoutMs = 5000) {
  QQuickItem* found = nullptr;
  spinUntil(
      [&] {
        found = findNamed(v.window->contentItem(), name);
        return found && found->isVisible() && found->width() > 0;
      },
      timeoutMs);
  return found && found->isVisible() ? found : nullptr;
}

// "PDF's samenvoegen" opened on the viewer's document: its add zone and list.
void openMerge(ViewerWindow& v, QQuickItem*& add, QQuickItem*& list) {
  QMetaObject::invokeMethod(v.state->property("flows").value<QObject*>(), "merge");
  add = visibleItem(v, QStringLiteral("merge-add"));
  ASSERT_NE(add, nullptr) << "no merge dialog";
  list = findNamed(v.window->contentItem(), QStringLiteral("merge-list"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->property("count").toInt(), 1);
  QTest::qWait(300);  // the dialog's opening
}

TEST(MergeWindow, AClickOnTheAddZoneOpensTheFileDialog) {
  ViewerWindow v;
  writePdf(v.home.filePath(QStringLiteral("bijlage.pdf")));
  openViewer(v);
  if (HasFatalFailure()) return;

  QQuickItem *add = nullptr, *list = nullptr;
  openMerge(v, add, list);
  if (HasFatalFailure()) return;

  QObject* dialog = findInItems(v.window->contentItem(), QStringLiteral("mergeFileDialog"));
  ASSERT_NE(dialog, nullptr);
  // Where this test keeps its files (where the dialog starts is not at stake here).
  dialog->setProperty("currentFolder", QUrl::fromLocalFile(v.home.path()));
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(add));
  QQuickItem* files = visibleItem(v, QStringLiteral("fileDialogListView"));
  ASSERT_NE(files, nullptr) << "the click opened no file dialog";
  EXPECT_EQ(dialog->property("fileMode").toInt(), 1) << "not for several files at once (FileDialog.OpenFiles)";

  // The other PDF of the folder, chosen in the dialog.
  QTest::qWait(300);
  QQuickItem* row = chooserRow(v.window, QStringLiteral("bijlage.pdf"));
  ASSERT_NE(row, nullptr) << "the PDF is not in the dialog's list";
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
  QQuickItem* accept = acceptButton(files);
  ASSERT_NE(accept, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(accept));
  EXPECT_TRUE(spinUntil([&] { return list->property("count").toInt() == 2; }, 10000)) << "nothing was added";
  QQuickItem* name = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (name = findNamed(v.window->contentItem(), QStringLiteral("merge-name-1"))); }));
  EXPECT_EQ(name->property("text").toString(), QStringLiteral("bijlage.pdf"));
}

int pagesOf(const QString& path) {
  QPDF pdf;
  pdf.processFile(path.toLocal8Bit().constData());
  return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

// Three PDFs chosen with Shift+click and Ctrl+click in one browse join the
// list; the next browse starts where this one ended, and Escape there leaves
// the merge dialog open; Ctrl+S on the result starts in a folder that exists
// and keeps the proposed name when the folder changes.
TEST(MergeWindow, SeveralFilesInOneBrowseAndTheResultSavedWithItsName) {
  ViewerWindow v;
  ASSERT_TRUE(QDir(v.home.path()).mkpath(QStringLiteral("stukken")));
  const QStringList names{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")};
  for (const QString& name : names) writePdf(v.home.filePath(QStringLiteral("stukken/") + name));
  writePdf(v.home.filePath(QStringLiteral("stukken/overgeslagen.pdf")));
  openViewer(v);
  if (HasFatalFailure()) return;

  QQuickItem *add = nullptr, *list = nullptr;
  openMerge(v, add, list);
  if (HasFatalFailure()) return;
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(add));
  ASSERT_NE(visibleItem(v, QStringLiteral("fileDialogListView")), nullptr) << "the click opened no chooser";
  QTest::qWait(300);
  ASSERT_TRUE(openChooserFolder(v.window, QStringLiteral("stukken")));
  // a.pdf, then Shift+click on c.pdf takes a to c; Ctrl+click leaves out
  // b.pdf and takes it again.
  const struct {
    int row;
    Qt::KeyboardModifiers keys;
  } clicks[] = {{0, Qt::NoModifier}, {2, Qt::ShiftModifier}, {1, Qt::ControlModifier}, {1, Qt::ControlModifier}};
  for (const auto& click : clicks) {
    QQuickItem* row = chooserRow(v.window, names[click.row]);
    ASSERT_NE(row, nullptr) << names[click.row].toStdString() << " is not listed";
    QTest::mouseClick(v.window, Qt::LeftButton, click.keys, centreOf(row));
    QTest::qWait(50);
  }
  QTest::keyClick(v.window, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return list->property("count").toInt() == 4; }, 10000))
      << "not all three were added: " << list->property("count").toInt();
  for (int i = 0; i < names.size(); ++i) {
    QQuickItem* name = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (name = findNamed(v.window->contentItem(), QStringLiteral("merge-name-%1").arg(i + 1))); }));
    EXPECT_EQ(name->property("text").toString(), names[i]);
  }

  // The next browse of this dialog starts where the last one ended.
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(add));
  QQuickItem* folder = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (folder = visibleItem(v, QStringLiteral("fileChooserFolder"), 0)); }, 10000));
  EXPECT_EQ(folder->property("text").toString(), v.home.filePath(QStringLiteral("stukken")));
  // Escape closes the chooser and leaves the merge dialog it came from, also
  // when the keys go to the chooser's list.
  QTest::qWait(300);
  QQuickItem* row = chooserRow(v.window, names[0]);
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
  QTest::qWait(100);
  QQuickItem* files = visibleItem(v, QStringLiteral("fileDialogListView"), 0);
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(v.window->activeFocusItem() == files || files->isAncestorOf(v.window->activeFocusItem()));
  QTest::keyClick(v.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !visibleItem(v, QStringLiteral("fileDialogListView"), 0); }));
  QTest::qWait(300);
  ASSERT_NE(visibleItem(v, QStringLiteral("merge-list"), 0), nullptr) << "the merge dialog closed with the chooser";
  EXPECT_EQ(list->property("count").toInt(), 4);

  QQuickItem* run = visibleItem(v, QStringLiteral("merge-run"));
  ASSERT_NE(run, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(run));
  ASSERT_TRUE(spinUntil([&] { return !visibleItem(v, QStringLiteral("merge-list"), 0); }, 30000)) << "no merge";
  QTest::qWait(500);

  // Ctrl+S: the merged document has no file yet.
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  QQuickItem* field = saveNameField(v.window);
  ASSERT_NE(field, nullptr) << "no chooser";
  const QString proposed = field->property("text").toString();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral(" (samengevoegd).pdf"))) << proposed.toStdString();
  folder = visibleItem(v, QStringLiteral("fileChooserFolder"));
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(QFileInfo(folder->property("text").toString()).isDir()) << folder->property("text").toString().toStdString();
  QTest::qWait(300);
  QQuickItem* up = visibleItem(v, QStringLiteral("fileChooserUp"));
  ASSERT_NE(up, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(up));
  ASSERT_TRUE(spinUntil([&] { return folder->property("text").toString() == v.home.path(); }));
  EXPECT_EQ(field->property("text").toString(), proposed) << "the proposed name went with the folder";
  QQuickItem* accept = acceptButton(field);
  ASSERT_NE(accept, nullptr);
  EXPECT_EQ(accept->property("text").toString(), QStringLiteral("Opslaan"));
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(accept));
  const QString saved = v.home.filePath(proposed);
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(saved).size() > 0; }, 10000)) << saved.toStdString() << " was not written";
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; }));
  EXPECT_EQ(pagesOf(saved), 4);
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
