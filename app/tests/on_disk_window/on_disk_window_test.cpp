// Ctrl+S on a real window writes nothing over what another program wrote
// into the document's file since it was read: it asks, and only "Toch
// overschrijven" writes. Another run of the program on the same file is
// such another program. A file whose name is no UTF-8 is saved in place,
// under the very bytes of its name, and opens again from the recent list.
#include <dirent.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "core/files/raw_file_names.h"
#include "core/shell/recent_files.h"
#include "support/each_case_alone.h"
#include "support/raw_named_files.h"
#include "support/viewer_window.h"
#include "support/x_program.h"

namespace folvane::test {
namespace {

const QString kChanged = QStringLiteral("Het bestand is intussen door een ander programma gewijzigd.");

QByteArray contentsOf(const QByteArray& path) {
  QFile file(QString::fromLocal8Bit(path));
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return {};
  return file.readAll();
}

QByteArray contentsOf(const QString& path) { return contentsOf(QFile::encodeName(path)); }

// Another program's version of a document: a page of its own text.
QByteArray otherProgramsPdf(const QString& scratch) {
  {
    QPdfWriter pdf(scratch);
    pdf.setResolution(72);
    QPainter p(&pdf);
    p.drawText(QPointF(60, 300), QStringLiteral("Geschreven door een ander programma"));
  }
  return contentsOf(scratch);
}

// Written in place, as an editor that truncates and writes does.
void writeInPlace(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QString noticeOf(const ViewerWindow& v) {
  QQuickItem* notice = v.item("viewerNotice");
  return notice ? notice->property("text").toString() : QString();
}

// Ctrl+S, and the question about the changed file; null when none showed.
QQuickItem* saveAndAsk(ViewerWindow& v) {
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  QQuickItem* title = nullptr;
  const bool shown = spinUntil(
      [&] {
        QQuickItem* overwrite = v.item("choice:Toch overschrijven");
        title = v.item("dialogTitle");
        return overwrite && overwrite->isVisible() && title && title->property("text").toString() == kChanged;
      },
      15000);
  QTest::qWait(300);  // its opening
  return shown ? title : nullptr;
}

void choose(ViewerWindow& v, const char* button) {
  QQuickItem* choice = v.item(button);
  ASSERT_NE(choice, nullptr) << button;
  QMetaObject::invokeMethod(choice, "clicked");
  ASSERT_TRUE(spinUntil([&] { return v.item("choice:Toch overschrijven") == nullptr; }, 5000))
      << "the question stayed";
}

int pendingOf(const ViewerWindow& v) { return v.session->property("pendingCount").toInt(); }
bool dirtyOf(const ViewerWindow& v) { return v.session->property("dirty").toBool(); }

void placeMark(ViewerWindow& v, double y) {
  QMetaObject::invokeMethod(v.session, "armMark", Q_ARG(int, 0));
  QString placed;
  QMetaObject::invokeMethod(v.session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                            Q_ARG(double, 0.5), Q_ARG(double, y));
  ASSERT_FALSE(placed.isEmpty());
}

// qpdf reads the file as a sound PDF (a copy of it: a name that is no
// UTF-8 cannot be handed to it as text).
void expectChecked(const QByteArray& path) {
  QTemporaryDir scratch;
  const QString copy = scratch.filePath(QStringLiteral("check.pdf"));
  writeInPlace(copy, contentsOf(path));
  QProcess check;
  check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

// The names in a folder, as bytes (QDir passes over names that are no UTF-8).
QList<QByteArray> namesIn(const QString& folder) {
  QList<QByteArray> names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(dir);
  return names;
}

// Another program writes the file while a check mark is pending. Each
// Ctrl+S asks before anything is written, also after a "no": "Annuleren"
// keeps the other program's file and the pending mark; "Toch overschrijven"
// writes. From then on the file is what this document wrote: the next
// Ctrl+S writes without asking.
TEST(OnDiskWindow, AnotherProgramsContentIsNotOverwrittenUnasked) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QByteArray other = otherProgramsPdf(v.home.filePath("ander.pdf"));
  ASSERT_FALSE(other.isEmpty());
  writeInPlace(v.pdfPath, other);
  if (HasFatalFailure()) return;

  struct Step {
    const char* button;
    bool written;
  };
  const Step steps[] = {{"choice:Annuleren", false}, {"choice:Annuleren", false}, {"choice:Toch overschrijven", true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    ASSERT_NE(saveAndAsk(v), nullptr) << "Ctrl+S did not ask; notice: " << noticeOf(v).toStdString();
    choose(v, step.button);
    if (HasFatalFailure()) return;
    if (step.written) {
      ASSERT_TRUE(spinUntil([&] { return noticeOf(v) == QStringLiteral("Opgeslagen in document.pdf"); }, 30000))
          << noticeOf(v).toStdString();
      EXPECT_NE(contentsOf(v.pdfPath), other);
      expectChecked(QFile::encodeName(v.pdfPath));
      EXPECT_FALSE(dirtyOf(v));
    } else {
      QTest::qWait(500);
      EXPECT_EQ(contentsOf(v.pdfPath), other) << "the other program's file was overwritten";
      EXPECT_TRUE(dirtyOf(v)) << "the unsaved change was dropped";
      EXPECT_EQ(pendingOf(v), 1);
    }
  }

  // What this document wrote is what it remembers.
  placeMark(v, 0.6);
  if (HasFatalFailure()) return;
  const QByteArray ours = contentsOf(v.pdfPath);
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return contentsOf(v.pdfPath) != ours && !dirtyOf(v); }, 30000))
      << "the second save did not write; notice: " << noticeOf(v).toStdString();
  EXPECT_EQ(v.item("choice:Toch overschrijven"), nullptr) << "asked about its own save";
}

// Two runs of the program on one file: the other run places a check mark
// and saves (keys and a click through the X server); this window's Ctrl+S
// then asks, and "Annuleren" keeps the other run's saved mark.
TEST(OnDiskWindow, TwoWindowsOnOneFileDoNotOverwriteEachOther) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QByteArray opened = contentsOf(v.pdfPath);

  QTemporaryDir otherHome;
  XProgram other;
  ASSERT_TRUE(other.start(otherHome, {v.pdfPath}, "frame viewer"));
  QThread::msleep(2000);  // its first page drawn
  focusWindow(other.window());
  pressKeys(QStringLiteral("k"));
  const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), other.window()});
  const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
  const auto m = size.match(geometry);
  ASSERT_TRUE(m.hasMatch()) << geometry.toStdString();
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), other.window(),
           QString::number(m.captured(1).toInt() / 2), QString::number(m.captured(2).toInt() / 2), QStringLiteral("click"),
           QStringLiteral("1")});
  QThread::msleep(500);
  pressKeys(QStringLiteral("ctrl+s"));
  ASSERT_TRUE(spinUntil([&] { return contentsOf(v.pdfPath) != opened; }, 30000))
      << "the other run did not save\n" << other.log().toStdString();
  QThread::msleep(500);
  const QByteArray othersSave = contentsOf(v.pdfPath);

  ASSERT_NE(saveAndAsk(v), nullptr) << "Ctrl+S did not ask; notice: " << noticeOf(v).toStdString();
  choose(v, "choice:Annuleren");
  if (HasFatalFailure()) return;
  QTest::qWait(500);
  EXPECT_EQ(contentsOf(v.pdfPath), othersSave) << "the other run's saved mark is gone";
  EXPECT_TRUE(dirtyOf(v));
  EXPECT_EQ(pendingOf(v), 1);
}

// caf\xe9.pdf (a Latin-1 name): shown with a replacement character, saved
// in place by Ctrl+S under its own bytes (nothing else written beside it),
// kept in the recent list so that it opens again from there, and saved in
// place once more.
TEST(OnDiskWindow, AFileNamedInLatin1IsSavedInPlaceAndReopenedFromTheRecentList) {
  ViewerWindow v;
  ASSERT_TRUE(v.home.isValid());
  const QString folder = v.home.filePath("archief");
  ASSERT_TRUE(QDir().mkpath(folder));
  writePdf(v.home.filePath("bron.pdf"));
  RawNamedFiles files(folder);
  const QByteArray path = files.file("caf\xe9.pdf", contentsOf(v.home.filePath("bron.pdf")));
  ASSERT_FALSE(path.isEmpty());
  const QByteArray opened = contentsOf(path);
  // As the desktop hands such a name over: its file address.
  v.pdfPath = app::fileUrlOfBytes(path).toString(QUrl::FullyEncoded);
  openWithMark(v);
  if (HasFatalFailure()) return;

  const QString shown = QStringLiteral("caf\uFFFD.pdf");
  QQuickItem* title = v.item("documentTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), shown);

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return noticeOf(v) == QStringLiteral("Opgeslagen in ") + shown; }, 30000))
      << noticeOf(v).toStdString();
  const QByteArray saved = contentsOf(path);
  EXPECT_NE(saved, opened) << "the file itself was not written";
  expectChecked(path);
  EXPECT_EQ(namesIn(folder), QList<QByteArray>{"caf\xe9.pdf"}) << "something was written beside it";

  const QList<app::RecentFile> recent = app::RecentFiles::load();
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(app::localPathBytes(QUrl(recent.first().path)), path) << recent.first().path.toStdString();
  EXPECT_EQ(recent.first().name, shown);

  // Back home, and opened from the recent list.
  QTest::keyClick(v.window, Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return v.item("viewer") == nullptr; }, 10000)) << "the viewer stayed open";
  QQuickItem* tile = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
          if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("RecentTile")) &&
              item->property("name").toString() == shown && item->isVisible())
            return item;
          for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child)) return found;
          }
          return nullptr;
        };
        return (tile = find(v.window->contentItem())) != nullptr;
      },
      10000))
      << "no recent entry";
  EXPECT_TRUE(tile->property("folder").toString().endsWith(QLatin1String("/archief")))
      << tile->property("folder").toString().toStdString();
  QTest::qWait(300);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier,
                    tile->mapToScene(QPointF(tile->width() / 3, tile->height() / 2)).toPoint());
  ASSERT_TRUE(spinUntil([&] { return v.item("pageImage-0") && v.item("pageImage-0")->property("hasImage").toBool(); },
                        30000))
      << "it did not open again: " << noticeOf(v).toStdString();
  v.session = v.item("viewer")->property("viewerState").value<QObject*>()->property("session").value<QObject*>();
  ASSERT_NE(v.session, nullptr);
  QTest::qWait(350);
  EXPECT_EQ(v.item("documentTitle")->property("text").toString(), shown);

  placeMark(v, 0.6);
  if (HasFatalFailure()) return;
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return contentsOf(path) != saved && !dirtyOf(v); }, 30000))
      << "not saved in place again: " << noticeOf(v).toStdString();
  EXPECT_EQ(namesIn(folder), QList<QByteArray>{"caf\xe9.pdf"}) << "something was written beside it";
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
