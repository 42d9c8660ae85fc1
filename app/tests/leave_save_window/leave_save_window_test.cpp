// The running program on a real window: a check mark placed, Ctrl+W, and
// "Opslaan" in the question writes the file and then closes the viewer.
// Its own test program: a second program window in one process does not
// get its first page drawn.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/viewer_window.h"

namespace folvane::test {
namespace {

TEST(LeaveSaveWindow, SaveInTheLeaveQuestionWritesTheFileAndCloses) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QDateTime before = QFileInfo(v.pdfPath).lastModified();
  const qint64 sizeBefore = QFileInfo(v.pdfPath).size();

  QObject* dialog = askToLeave(v);
  ASSERT_NE(dialog, nullptr) << "left without asking";
  QQuickItem* save = v.item("save");
  ASSERT_NE(save, nullptr);
  QMetaObject::invokeMethod(save, "clicked");

  EXPECT_TRUE(spinUntil([&] { return v.item("viewer") == nullptr; }, 30000)) << "the viewer stayed open";
  QFile file(v.pdfPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_NE(bytes.size(), sizeBefore) << "the file was not written";
  EXPECT_GE(QFileInfo(v.pdfPath).lastModified(), before);
  // No temporary file of the atomic write stays beside it.
  EXPECT_TRUE(QFileInfo(v.pdfPath).dir().entryList({QStringLiteral("*folvane-tmp*")}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace folvane::test
