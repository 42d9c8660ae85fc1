// "PDF's samenvoegen" in the program's window: a click on "Sleep PDF's
// hierheen of klik om te bladeren" opens the file dialog, for several PDFs
// at once, and the PDF chosen there joins the list.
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

TEST(MergeWindow, AClickOnTheAddZoneOpensTheFileDialog) {
  ViewerWindow v;
  writePdf(v.home.filePath(QStringLiteral("bijlage.pdf")));
  openViewer(v);
  if (HasFatalFailure()) return;

  QMetaObject::invokeMethod(v.state->property("flows").value<QObject*>(), "merge");
  QQuickItem* add = visibleItem(v, QStringLiteral("merge-add"));
  ASSERT_NE(add, nullptr) << "no merge dialog";
  QQuickItem* list = findNamed(v.window->contentItem(), QStringLiteral("merge-list"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->property("count").toInt(), 1);
  QTest::qWait(300);  // the dialog's opening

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
  QQuickItem* row = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (int i = 0; i < 10 && !row; ++i) {
      QQuickItem* r = findNamed(v.window->contentItem(), QStringLiteral("fileDialogDelegate%1").arg(i));
      if (r && r->property("file").toUrl().fileName() == QStringLiteral("bijlage.pdf")) row = r;
    }
    return row != nullptr;
  })) << "the PDF is not in the dialog's list";
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
  QQuickItem* accept = acceptButton(files);
  ASSERT_NE(accept, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(accept));
  EXPECT_TRUE(spinUntil([&] { return list->property("count").toInt() == 2; }, 10000)) << "nothing was added";
  QQuickItem* name = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (name = findNamed(v.window->contentItem(), QStringLiteral("merge-name-1"))); }));
  EXPECT_EQ(name->property("text").toString(), QStringLiteral("bijlage.pdf"));
}

}  // namespace
}  // namespace folvane::test
