// Print to file in the program's window, as a user does it: Ctrl+P, "…",
// the file chooser opening in the document's folder, a new file name typed
// there, "Printen". The notice says
// where the file went and the file holds the pages; choosing it again asks
// before it is replaced, and so does "Printen" for a file that appeared
// after the choice; a link chosen is named with the file it led to; a long
// run shows its progress and "Stop" ends it without leaving a file.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <unistd.h>

#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/raw_named_files.h"
#include "support/save_dialog.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

void eachObject(QObject* object, const std::function<void(QObject*)>& visit) {
  visit(object);
  for (QObject* child : object->children()) eachObject(child, visit);
  if (auto* item = qobject_cast<QQuickItem*>(object)) {
    for (QQuickItem* child : item->childItems()) {
      if (child->parent() != object) eachObject(child, visit);
    }
  }
}

QObject* named(QObject* root, const QString& name) {
  QObject* found = nullptr;
  eachObject(root, [&](QObject* o) {
    if (!found && o->objectName() == name) found = o;
  });
  return found;
}

bool showsText(QObject* root, const QString& text) {
  bool found = false;
  eachObject(root, [&](QObject* o) {
    if (auto* item = qobject_cast<QQuickItem*>(o); item && item->isVisible() && o->property("text").toString() == text) {
      found = true;
    }
  });
  return found;
}

class PrintToFileWindow : public ::testing::Test {
 protected:
  void open(int pages) {
    ASSERT_TRUE(home_.isValid());
    // No print scheduler answers: the dialog offers the PDF file only.
    qputenv("CUPS_SERVER", home_.filePath(QStringLiteral("geen-cupsd.sock")).toUtf8());
    // The document lies in a folder of its own, not the home folder.
    folder_ = home_.filePath(QStringLiteral("stukken"));
    out_ = folder_ + QStringLiteral("/uit");
    ASSERT_TRUE(QDir().mkpath(out_));
    const QString pdf = folder_ + QStringLiteral("/stuk.pdf");
    writePages(pdf, pages);
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {pdf}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                          30000))
        << "the document was not shown";
  }
  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  QQuickItem* item(const char* name) { return qobject_cast<QQuickItem*>(named(window_, QString::fromLatin1(name))); }
  QObject* object(const char* name) { return named(window_, QString::fromLatin1(name)); }
  bool visible(const char* name) {
    QObject* o = object(name);
    return o && o->property("visible").toBool();
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
  }

  // Ctrl+P, then "…", the folder "uit" opened in the file chooser (and the
  // folder `inside` in it, when given) and `name` typed there, accepted with
  // Enter; the chooser closes, or asks first when `existing`.
  void chooseByTyping(const QString& name, bool existing = false, const QString& inside = {}) {
    QTest::keyClick(window_, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return visible("printDialog"); }, 10000)) << "no print dialog";
    // The keyboard starts on "…", the first step without a printer.
    EXPECT_TRUE(spinUntil([&] { return item("chooseFile")->hasActiveFocus(); }, 5000));
    EXPECT_TRUE(object("toFile")->property("checked").toBool());
    EXPECT_FALSE(item("printButton")->isEnabled());
    QObject* files = object("printFileDialog");
    ASSERT_NE(files, nullptr);
    click(item("chooseFile"));
    QQuickItem* field = nullptr;
    ASSERT_TRUE(spinUntil([&] {
      field = item("fileNameTextField");
      return field && field->isVisible();
    }, 10000)) << "the file chooser shows no name field";
    QTest::qWait(300);  // its opening
    // It starts in the document's folder; the file goes into "uit" there.
    EXPECT_EQ(shownText(window_, "fileChooserFolder"), folder_);
    ASSERT_TRUE(openChooserFolder(window_, QStringLiteral("uit")));
    if (!inside.isEmpty()) ASSERT_TRUE(openChooserFolder(window_, inside));
    field->forceActiveFocus();
    field->setProperty("text", QString());
    for (const QChar c : name) QTest::keyClick(window_, c.toLatin1());
    QTest::keyClick(window_, Qt::Key_Return);
    if (existing) {
      ASSERT_FALSE(replaceQuestionText(window_).isEmpty()) << "no question";
      return;
    }
    ASSERT_TRUE(spinUntil([&] { return !files->property("shown").toBool(); }, 5000)) << "the file chooser stayed";
  }
  QString shownText(QObject* root, const char* name) {
    QObject* o = named(root, QString::fromLatin1(name));
    return o ? o->property("text").toString() : QString();
  }

  QTemporaryDir home_;
  QString folder_, out_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
};

// One program window for the whole story: the core is started once a process.
TEST_F(PrintToFileWindow, ATypedNameIsPrintedToReplacedOnlyAfterAskingAndALongRunCanBeStopped) {
  open(3);
  if (HasFatalFailure()) return;
  const QString target = QDir(out_).filePath(QStringLiteral("afdruk.pdf"));
  chooseByTyping(QStringLiteral("afdruk"));
  if (HasFatalFailure()) return;
  EXPECT_EQ(object("printDialog")->property("filePath").toString(), target);
  ASSERT_TRUE(item("printButton")->isEnabled()) << "a typed name leaves Printen disabled";
  // With the file chosen the keyboard is on "Printen".
  EXPECT_TRUE(spinUntil([&] { return item("printButton")->hasActiveFocus(); }, 5000));
  click(item("printButton"));
  const QString notice = QStringLiteral("3 pagina's als PDF opgeslagen in ") + target;
  ASSERT_TRUE(spinUntil([&] { return showsText(window_, notice); }, 60000)) << "no notice of where the file went";
  EXPECT_EQ(pdfinfoPages(target), 3);
  EXPECT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 5000)) << "the progress stayed";

  // The same name again: the chooser asks, and "Annuleren" goes back to it
  // and keeps the file as it was.
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  chooseByTyping(QStringLiteral("afdruk.pdf"), true);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(showsText(window_, target + QStringLiteral(" bestaat al. Wil je het vervangen?")));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(window_, "replaceKeepButton"));
  EXPECT_TRUE(object("printFileDialog")->property("shown").toBool()) << "not back in the chooser";
  EXPECT_EQ(item("fileNameTextField")->property("text").toString(), QStringLiteral("afdruk.pdf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  // Enter again, and "Vervangen": printed over it without a second question.
  item("fileNameTextField")->forceActiveFocus();
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_FALSE(replaceQuestionText(window_).isEmpty()) << "no question";
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(window_, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return !object("printFileDialog")->property("shown").toBool(); }, 5000));
  EXPECT_EQ(object("printDialog")->property("filePath").toString(), target);
  const QDateTime written = QFileInfo(target).lastModified();
  QTest::qWait(300);
  click(item("printButton"));
  ASSERT_TRUE(spinUntil([&] { return showsText(window_, notice) && QFileInfo(target).lastModified() != written; },
                        60000));
  EXPECT_FALSE(visible("printReplaceQuestion"));
  EXPECT_EQ(pdfinfoPages(target), 3);
  EXPECT_EQ(QDir(out_).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("afdruk.pdf")});

  // A file that appears after the choice: "Printen" asks about it first;
  // "Annuleren" keeps it and the dialog, "Vervangen" prints over it.
  ASSERT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 5000));
  QTest::qWait(300);
  const QString later = QDir(out_).filePath(QStringLiteral("later.pdf"));
  chooseByTyping(QStringLiteral("later"));
  if (HasFatalFailure()) return;
  writePages(later, 1);
  const QByteArray laterBefore = [&] {
    QFile f(later);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  click(item("printButton"));
  ASSERT_TRUE(spinUntil([&] { return visible("printReplaceQuestion"); }, 5000)) << "not asked about the new file";
  EXPECT_TRUE(showsText(window_, later + QStringLiteral(" bestaat al. Wil je het vervangen?")));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(window_, "replaceKeepButton"));
  EXPECT_TRUE(visible("printDialog")) << "the print dialog closed";
  QFile laterFile(later);
  ASSERT_TRUE(laterFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(laterFile.readAll(), laterBefore);
  laterFile.close();
  QTest::qWait(300);
  click(item("printButton"));
  ASSERT_TRUE(spinUntil([&] { return visible("printReplaceQuestion"); }, 5000)) << "not asked again";
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(window_, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return pdfinfoPages(later) == 3; }, 60000)) << "not printed over the new file";
  ASSERT_TRUE(QFile::remove(later));

  // A link chosen: the question names the file it leads to, that file is
  // printed over, the link stays, and the notice names both.
  ASSERT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 5000));
  QTest::qWait(300);
  const QString goal = QDir(folder_).filePath(QStringLiteral("doel.pdf"));
  const QString link = QDir(out_).filePath(QStringLiteral("koppeling.pdf"));
  writePages(goal, 1);
  ASSERT_TRUE(QFile::link(goal, link));
  chooseByTyping(QStringLiteral("koppeling"), true);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(showsText(window_, goal + QStringLiteral(" bestaat al. Wil je het vervangen?")));
  QTest::qWait(300);
  ASSERT_TRUE(answerReplaceQuestion(window_, "replaceButton"));
  ASSERT_TRUE(spinUntil([&] { return !object("printFileDialog")->property("shown").toBool(); }, 5000));
  QTest::qWait(300);
  click(item("printButton"));
  const QString linkNotice =
      QStringLiteral("3 pagina's als PDF opgeslagen in ") + link + QStringLiteral(", een koppeling naar ") + goal;
  ASSERT_TRUE(spinUntil([&] { return showsText(window_, linkNotice); }, 60000)) << "no notice naming the linked file";
  EXPECT_EQ(pdfinfoPages(goal), 3);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  ASSERT_TRUE(QFile::remove(link));

  // A folder whose name is no UTF-8, opened from the chooser's list: printed
  // into it (not into a folder named with the replacement character), and
  // the notice names it as shown.
  ASSERT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 5000));
  QTest::qWait(300);
  RawNamedFiles raw(out_);
  const QByteArray rawFolder = raw.folder("\xff map");
  ASSERT_FALSE(rawFolder.isEmpty());
  chooseByTyping(QStringLiteral("vreemd"), false, QStringLiteral("\uFFFD map"));
  if (HasFatalFailure()) return;
  const QString shownTarget = out_ + QStringLiteral("/\uFFFD map/vreemd.pdf");
  EXPECT_EQ(object("printDialog")->property("filePath").toString(), shownTarget);
  click(item("printButton"));
  ASSERT_TRUE(spinUntil([&] { return showsText(window_, QStringLiteral("3 pagina's als PDF opgeslagen in ") + shownTarget); },
                        60000))
      << "no notice of where the file went";
  const QByteArray printed = rawFolder + "/vreemd.pdf";
  raw.adopt(printed);
  ASSERT_EQ(::access(printed.constData(), F_OK), 0) << "not printed into the folder";
  QPDF printedPdf;
  ASSERT_NO_THROW(printedPdf.processFile(printed.constData()));
  EXPECT_EQ(printedPdf.getAllPages().size(), 3u);
  EXPECT_FALSE(QFileInfo::exists(out_ + QStringLiteral("/\uFFFD map"))) << "a folder by the shown name";

  // A long run (sixty copies: 180 sheets) shows its progress; "Stop" ends it
  // and leaves no file.
  ASSERT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 5000));
  QTest::qWait(300);
  chooseByTyping(QStringLiteral("lang"));
  if (HasFatalFailure()) return;
  QQuickItem* copies = item("copiesBox");
  ASSERT_NE(copies, nullptr);
  copies->setProperty("value", 60);
  click(item("printButton"));
  ASSERT_TRUE(spinUntil([&] { return visible("printProgressDialog"); }, 10000)) << "no progress is shown";
  ASSERT_TRUE(spinUntil([&] { return item("printProgressBar")->property("value").toInt() >= 1; }, 60000));
  EXPECT_EQ(item("printProgressBar")->property("to").toInt(), 180);
  QTest::qWait(300);
  click(item("printStopButton"));
  ASSERT_TRUE(spinUntil([&] { return !visible("printProgressDialog"); }, 60000)) << "Stop did not end the run";
  QTest::qWait(500);
  EXPECT_EQ(QDir(out_).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("afdruk.pdf")});
  EXPECT_FALSE(showsText(window_, QStringLiteral("180 pagina's als PDF opgeslagen in ") +
                                      QDir(out_).filePath(QStringLiteral("lang.pdf"))));
}


}  // namespace
}  // namespace folvane::test
