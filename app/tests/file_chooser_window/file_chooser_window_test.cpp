// The program's file chooser in its window, where the desktop brings none
// (Xvfb): names that look like markup are listed and browsed as the
// characters they are, Save as onto an existing file or a link asks first
// and "Annuleren" keeps the file, Enter in the name field saves, the rows
// can be walked with the keyboard, and the chooser's own "Annuleren" writes
// nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <qpdf/QPDF.hh>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/compress_dialog_state.h"
#include "support/each_case_alone.h"
#include "support/program_window.h"
#include "support/raw_named_files.h"
#include "support/window_tools.h"
#include "support/save_dialog.h"
#include "support/viewer_window.h"

namespace folvane::test {
namespace {

const QString kImgFolder = QStringLiteral("<img src=y.png>");
// "<b>x</b>.pdf" as a path: the folder "<b>x<" and in it the file "b>.pdf".
const QString kBoldFolder = QStringLiteral("<b>x<");
const QString kBoldFile = QStringLiteral("b>.pdf");
const QString kImgFile = QStringLiteral("<img src=y.png>.pdf");

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The row's name as drawn: its characters, in plain text, the whole width
// of them (markup read as such would draw less).
void expectListedLiterally(QQuickItem* row, const QString& name) {
  ASSERT_NE(row, nullptr) << name.toStdString() << " is not listed";
  QQuickItem* label = shownIn(row, QStringLiteral("fileChooserName"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("text").toString(), name);
  EXPECT_EQ(label->property("textFormat").toInt(), Qt::PlainText);
  const QFontMetricsF metrics(label->property("font").value<QFont>());
  EXPECT_GE(label->property("contentWidth").toReal() + 1, metrics.horizontalAdvance(name)) << name.toStdString();
}

QQuickItem* saveAs(ViewerWindow& v) {
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QQuickItem* field = saveNameField(v.window);
  QTest::qWait(300);  // its opening
  return field;
}

void closeChooser(ViewerWindow& v) {
  QTest::keyClick(v.window, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the chooser stayed open";
  QTest::qWait(300);
}

TEST(FileChooserWindow, NamesThatLookLikeMarkupAreListedAndBrowsedAsTheyAre) {
  ViewerWindow v;
  ASSERT_TRUE(QDir(v.home.path()).mkpath(kImgFolder));
  const QString folder = v.home.filePath(kImgFolder);
  // The document lies in the folder with the odd name.
  v.pdfPath = folder + QStringLiteral("/brief.pdf");
  writePdf(v.pdfPath);
  writePdf(folder + QLatin1Char('/') + kImgFile);
  writePdf(folder + QStringLiteral("/<font color=red size=7>ROOD&amp;<b>VET.pdf"));
  writePdf(v.home.filePath(kImgFile));
  ASSERT_TRUE(QDir(v.home.path()).mkpath(kBoldFolder));
  writePdf(v.home.filePath(kBoldFolder + QLatin1Char('/') + kBoldFile));
  openViewer(v);
  if (HasFatalFailure()) return;

  QQuickItem* field = saveAs(v);
  ASSERT_NE(field, nullptr) << "no chooser";
  QQuickItem* path = shownIn(v.window->contentItem(), QStringLiteral("fileChooserFolder"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->property("text").toString(), folder) << "not in the document's folder";
  expectListedLiterally(chooserRow(v.window, kImgFile), kImgFile);
  expectListedLiterally(chooserRow(v.window, QStringLiteral("<font color=red size=7>ROOD&amp;<b>VET.pdf")),
                        QStringLiteral("<font color=red size=7>ROOD&amp;<b>VET.pdf"));

  // Up, and into the folder again through the list.
  QQuickItem* up = shownIn(v.window->contentItem(), QStringLiteral("fileChooserUp"));
  ASSERT_NE(up, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(up));
  ASSERT_TRUE(spinUntil([&] { return path->property("text").toString() == v.home.path(); }));
  expectListedLiterally(chooserRow(v.window, kImgFolder), kImgFolder);
  expectListedLiterally(chooserRow(v.window, kBoldFolder), kBoldFolder);
  // Twelve rows or more in the window's 880 pixels; a folder has no size, a
  // file its size as the rest of the program writes it.
  QQuickItem* folderRow = chooserRow(v.window, kImgFolder);
  ASSERT_NE(folderRow, nullptr);
  EXPECT_GE(chooserList(v.window)->height() / folderRow->height(), 12.0);
  QQuickItem* folderSize = shownIn(folderRow, QStringLiteral("fileChooserSize"));
  EXPECT_TRUE(!folderSize || folderSize->property("text").toString().isEmpty());
  QQuickItem* size = shownIn(chooserRow(v.window, kImgFile), QStringLiteral("fileChooserSize"));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->property("text").toString(),
            app::formatBytes(static_cast<quint64>(QFileInfo(v.home.filePath(kImgFile)).size())));
  expectListedLiterally(chooserRow(v.window, kImgFile), kImgFile);
  ASSERT_TRUE(openChooserFolder(v.window, kBoldFolder)) << "the folder did not open";
  expectListedLiterally(chooserRow(v.window, kBoldFile), kBoldFile);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(up));
  ASSERT_TRUE(openChooserFolder(v.window, kImgFolder)) << "the folder did not open";
  expectListedLiterally(chooserRow(v.window, kImgFile), kImgFile);
  EXPECT_EQ(path->property("text").toString(), folder);
  closeChooser(v);
  if (HasFatalFailure()) return;

  // The image chooser opens in the document's folder too.
  QTest::keyClick(v.window, Qt::Key_I);
  ASSERT_TRUE(spinUntil([&] { return chooserList(v.window) != nullptr; }, 10000)) << "no image chooser";
  path = shownIn(v.window->contentItem(), QStringLiteral("fileChooserFolder"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->property("text").toString(), folder);
  closeChooser(v);
}

TEST(FileChooserWindow, SavingOntoAFileOrALinkAsksFirstAndEnterSaves) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QString existing = v.home.filePath(QStringLiteral("bestaand.pdf"));
  writePdf(existing);
  const QByteArray before = contents(existing);
  ASSERT_TRUE(QDir(v.home.path()).mkpath(QStringLiteral("elders")));
  const QString target = v.home.filePath(QStringLiteral("elders/doel.pdf"));
  writePdf(target);
  const QByteArray targetBefore = contents(target);
  ASSERT_TRUE(QFile::link(target, v.home.filePath(QStringLiteral("koppeling.pdf"))));

  // "Annuleren" goes back to the chooser with the name kept; the file stays.
  QQuickItem* field = saveAs(v);
  ASSERT_NE(field, nullptr) << "no chooser";
  typeSaveName(v.window, field, QStringLiteral("bestaand"));
  QTest::keyClick(v.window, Qt::Key_Return);
  EXPECT_EQ(replaceQuestionText(v.window), existing + QStringLiteral(" bestaat al. Wil je het vervangen?"));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  ASSERT_EQ(saveNameField(v.window, 0), field) << "the chooser closed";
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("bestaand"));
  EXPECT_EQ(contents(existing), before);

  // A link: the question names the file it points to.
  typeSaveName(v.window, field, QStringLiteral("koppeling.pdf"));
  QTest::keyClick(v.window, Qt::Key_Return);
  EXPECT_EQ(replaceQuestionText(v.window), target + QStringLiteral(" bestaat al. Wil je het vervangen?"));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  EXPECT_EQ(contents(target), targetBefore);

  // "Vervangen" writes the document over the file.
  typeSaveName(v.window, field, QStringLiteral("bestaand.pdf"));
  QTest::keyClick(v.window, Qt::Key_Return);
  ASSERT_FALSE(replaceQuestionText(v.window).isEmpty()) << "no question";
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceButton"));
  EXPECT_TRUE(spinUntil([&] { return contents(existing) != before; }, 10000)) << "the file was not replaced";
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the chooser stayed open";
  QTest::qWait(300);

  // A name typed straight away, while the chooser's opening still plays,
  // takes the place of the proposed one (its extension stays), and Enter
  // saves without a question.
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  field = saveNameField(v.window);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->property("text").toString().endsWith(QStringLiteral(".pdf")));
  for (const QChar c : QStringLiteral("nieuw")) QTest::keyClick(v.window, c.toLatin1());
  EXPECT_EQ(field->property("text").toString().toStdString(), "nieuw.pdf");
  QTest::keyClick(v.window, Qt::Key_Return);
  const QString written = v.home.filePath(QStringLiteral("nieuw.pdf"));
  ASSERT_TRUE(spinUntil([&] { return QFile::exists(written) && QFileInfo(written).size() > 0; }, 10000))
      << "Enter did not save";
  QPDF pdf;
  EXPECT_NO_THROW(pdf.processFile(written.toLocal8Bit().constData()));
  EXPECT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; }));
  EXPECT_EQ(contents(target), targetBefore);
  QTest::qWait(300);

  // The keyboard alone: Shift+Tab from the name field reaches the rows, the
  // arrow keys walk them, and Enter on a file takes it (here it asks).
  field = saveAs(v);
  ASSERT_NE(field, nullptr);
  QTest::keyClick(v.window, Qt::Key_Tab, Qt::ShiftModifier);
  for (int i = 0; i < 10 && field->property("text").toString() != QStringLiteral("bestaand.pdf"); ++i)
    QTest::keyClick(v.window, Qt::Key_Down);
  ASSERT_EQ(field->property("text").toString().toStdString(), "bestaand.pdf");
  QTest::keyClick(v.window, Qt::Key_Return);
  EXPECT_EQ(replaceQuestionText(v.window), existing + QStringLiteral(" bestaat al. Wil je het vervangen?"));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceKeepButton"));
  closeChooser(v);
  if (HasFatalFailure()) return;

  // "Annuleren", left of "Opslaan" as in the program's other dialogs, closes
  // the chooser and writes nothing.
  const QStringList filesBefore = QDir(v.home.path()).entryList(QDir::Files);
  field = saveAs(v);
  ASSERT_NE(field, nullptr);
  typeSaveName(v.window, field, QStringLiteral("niet"));
  QQuickItem* cancel = shownIn(v.window->contentItem(), QStringLiteral("fileChooserCancel"));
  QQuickItem* accept = acceptButton(field);
  ASSERT_TRUE(cancel && accept);
  EXPECT_LT(cancel->mapToScene({0, 0}).x(), accept->mapToScene({0, 0}).x());
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(cancel));
  EXPECT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the chooser stayed open";
  QTest::qWait(500);
  EXPECT_EQ(QDir(v.home.path()).entryList(QDir::Files), filesBefore);
}

// The question names the file that will be written, a chain of links
// followed to its end, and that file is written; a link turned elsewhere
// while the question was open asks again about its new file; a link that
// leads nowhere replaces nothing, so nothing is asked; a name of spaces
// alone is refused with a hint; a folder that may not be read says so.
TEST(FileChooserWindow, TheQuestionNamesTheFileWrittenAndAskedAgainWhenALinkTurns) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  const QString doel = v.home.filePath(QStringLiteral("doel.pdf"));
  const QString ander = v.home.filePath(QStringLiteral("ander.pdf"));
  writePdf(doel);
  writePdf(ander);
  const QByteArray doelBefore = contents(doel);
  const QByteArray anderBefore = contents(ander);
  ASSERT_TRUE(QFile::link(QStringLiteral("doel.pdf"), v.home.filePath(QStringLiteral("tussen.pdf"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("tussen.pdf"), v.home.filePath(QStringLiteral("keten.pdf"))));

  QQuickItem* field = saveAs(v);
  ASSERT_NE(field, nullptr) << "no chooser";
  typeSaveName(v.window, field, QStringLiteral("keten"));
  QTest::keyClick(v.window, Qt::Key_Return);
  EXPECT_EQ(replaceQuestionText(v.window), doel + QStringLiteral(" bestaat al. Wil je het vervangen?"));
  // Meanwhile the middle link is turned to another file.
  ASSERT_TRUE(QFile::remove(v.home.filePath(QStringLiteral("tussen.pdf"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("ander.pdf"), v.home.filePath(QStringLiteral("tussen.pdf"))));
  QTest::qWait(300);
  QQuickItem* replace = shownIn(v.window->contentItem(), QStringLiteral("replaceButton"));
  ASSERT_NE(replace, nullptr);
  QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(replace));
  const QString askedAgain = ander + QStringLiteral(" bestaat al. Wil je het vervangen?");
  EXPECT_TRUE(spinUntil([&] { return replaceQuestionText(v.window, 0) == askedAgain; }))
      << "not asked again about the file the link now leads to";
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(v.window, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return contents(ander) != anderBefore; }, 10000)) << "the file agreed to was not written";
  EXPECT_EQ(contents(doel), doelBefore);
  EXPECT_TRUE(QFileInfo(v.home.filePath(QStringLiteral("keten.pdf"))).isSymLink()) << "the link was replaced";
  ASSERT_TRUE(spinUntil([&] {
    QQuickItem* notice = v.item("viewerNotice");
    return notice && notice->property("text").toString() ==
                         QStringLiteral("Opgeslagen als keten.pdf, een koppeling naar ") + ander;
  }, 10000)) << "the notice does not name the file written";
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; }));
  QTest::qWait(300);

  // A link to a file that is not there: no question; the new file takes the
  // link's place.
  const QString dangling = v.home.filePath(QStringLiteral("los.pdf"));
  ASSERT_TRUE(QFile::link(QStringLiteral("bestaat-niet.pdf"), dangling));
  field = saveAs(v);
  ASSERT_NE(field, nullptr);
  typeSaveName(v.window, field, QStringLiteral("los"));
  QTest::keyClick(v.window, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return !QFileInfo(dangling).isSymLink() && QFileInfo(dangling).size() > 0; }, 10000))
      << "not written";
  EXPECT_FALSE(shownIn(v.window->contentItem(), QStringLiteral("replaceText")));
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; }));
  QTest::qWait(300);

  // Spaces alone are no name.
  const QStringList filesBefore = QDir(v.home.path()).entryList(QDir::Files | QDir::Hidden);
  field = saveAs(v);
  ASSERT_NE(field, nullptr);
  typeSaveName(v.window, field, QStringLiteral("   .pdf"));
  QTest::keyClick(v.window, Qt::Key_Return);
  QQuickItem* error = shownIn(v.window->contentItem(), QStringLiteral("fileChooserError"));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(spinUntil([&] {
    return error->property("text").toString() == QStringLiteral("Geef het bestand een naam; spaties alleen zijn geen naam.");
  })) << error->property("text").toString().toStdString();
  EXPECT_EQ(saveNameField(v.window, 0), field) << "the chooser closed";
  EXPECT_EQ(QDir(v.home.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
  closeChooser(v);
}

// A file whose name is no valid UTF-8 is listed, with a replacement
// character for each byte that is no text, and "PDF openen" opens it.
TEST(FileChooserWindow, AFileWhoseNameIsNoUtf8IsListedAndOpens) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString folder = home.filePath(QStringLiteral("stukken"));
  ASSERT_TRUE(QDir().mkpath(folder));
  writePdf(folder + QStringLiteral("/gewoon.pdf"));
  const QByteArray raw = QFile::encodeName(folder) + "/\xff\xfe.pdf";
  ASSERT_EQ(::rename(QFile::encodeName(folder + QStringLiteral("/gewoon.pdf")).constData(), raw.constData()), 0);
  const QString shownName = QStringLiteral("\uFFFD\uFFFD.pdf");
  QQmlEngine engine;
  QString error;
  QPointer<QQuickWindow> window = openProgramWindow(engine, home, {}, 1280, error);
  ASSERT_NE(window, nullptr) << error.toStdString();
  std::unique_ptr<QQuickWindow> owned(window.data());
  QTest::qWait(500);

  QQuickItem* field = nullptr;
  for (int i = 0; i < 20 && !field; ++i) {
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    field = saveNameField(window, 1500);
  }
  ASSERT_NE(field, nullptr) << "no chooser";
  QTest::qWait(300);  // its opening
  typeSaveName(window, field, folder);
  QTest::keyClick(window, Qt::Key_Return);
  QQuickItem* row = chooserRow(window, shownName);
  ASSERT_NE(row, nullptr) << "the file is not listed";
  QQuickItem* label = shownIn(row, QStringLiteral("fileChooserName"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("text").toString(), shownName);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
  EXPECT_TRUE(spinUntil(
      [&] {
        QQuickItem* page = findIn(window->contentItem(), QStringLiteral("pageImage-0"));
        return page && page->property("hasImage").toBool();
      },
      30000))
      << "the document did not open";
  bool named = false;
  eachItem(window->contentItem(), [&](QQuickItem* item) {
    named = named || (item->isVisible() && item->property("text").toString() == shownName);
  });
  EXPECT_TRUE(named) << "the viewer does not show the name";
  owned.reset();
  ::unlink(raw.constData());
}

// A folder whose name is no valid UTF-8, opened from the chooser's list:
// Save as writes there (not into a folder named with replacement
// characters), the file reads as a PDF and nothing is left beside it; the
// document, which no path reaches again, keeps its name and a later Ctrl+S
// asks where.
TEST(FileChooserWindow, SavingIntoAFolderWhoseNameIsNoUtf8WritesThere) {
  ViewerWindow v;
  openWithMark(v);
  if (HasFatalFailure()) return;
  RawNamedFiles files(v.home.path());
  const QByteArray folder = files.folder("\xff map");
  ASSERT_FALSE(folder.isEmpty());
  const QByteArray before = contents(v.pdfPath);

  QQuickItem* field = saveAs(v);
  ASSERT_NE(field, nullptr) << "no chooser";
  ASSERT_TRUE(openChooserFolder(v.window, QStringLiteral("\uFFFD map"))) << "the folder did not open";
  typeSaveName(v.window, field, QStringLiteral("kopie"));
  QTest::keyClick(v.window, Qt::Key_Return);
  const QByteArray written = folder + "/kopie.pdf";
  struct stat st {};
  ASSERT_TRUE(spinUntil([&] { return ::stat(written.constData(), &st) == 0 && st.st_size > 0; }, 10000))
      << "not written in the folder";
  files.adopt(written);
  ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the chooser stayed open";
  QPDF pdf;
  EXPECT_NO_THROW(pdf.processFile(written.constData()));
  EXPECT_EQ(pdf.getAllPages().size(), 1u);
  QStringList beside;
  if (DIR* dir = ::opendir(folder.constData())) {
    while (const dirent* entry = ::readdir(dir)) beside << QString::fromUtf8(entry->d_name);
    ::closedir(dir);
  }
  beside.sort();
  EXPECT_EQ(beside, (QStringList{".", "..", "kopie.pdf"}));
  EXPECT_FALSE(QFileInfo::exists(v.home.filePath(QStringLiteral("\uFFFD map")))) << "a folder by the shown name";
  EXPECT_EQ(contents(v.pdfPath), before);

  QTest::qWait(300);
  QMetaObject::invokeMethod(v.session, "armMark", Q_ARG(int, 0));
  QString placed;
  QMetaObject::invokeMethod(v.session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                            Q_ARG(double, 0.5), Q_ARG(double, 0.6));
  ASSERT_FALSE(placed.isEmpty());
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(saveNameField(v.window), nullptr) << "Ctrl+S did not ask where";
  EXPECT_EQ(contents(v.pdfPath), before);
  closeChooser(v);
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
