// A document protected with a password (AES-256, `qpdf --encrypt`) and
// opened with it, in the program's window: a cancelled save changes neither
// the open document nor its file, the redaction question comes back at the
// next save, and every file written from it stays protected the same way.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "support/each_case_alone.h"
#include "support/save_dialog.h"
#include "support/shown_items.h"
#include "support/viewer_window.h"
#include "support/window_tools.h"

namespace folvane::test {
namespace {

const QString kPassword = QStringLiteral("geheim");
const QString kBoxText = QStringLiteral("Gezien en akkoord");

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString textOf(const QString& path) {
  return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), kPassword, path, QStringLiteral("-")}).output;
}

// pdfinfo's "Encrypted:" line: the algorithm and the permissions.
QString protectionOf(const QString& path) {
  const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), kPassword, path}).output;
  for (const QString& line : info.split(u'\n')) {
    if (line.startsWith(QStringLiteral("Encrypted:"))) return line.simplified();
  }
  return QStringLiteral("(geen Encrypted-regel)");
}

// The dark pixels of the first page, drawn at 50 dpi in grey.
int inkOf(const QString& path) {
  const QString stem = path + QStringLiteral(".ink");
  runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-upw"), kPassword, QStringLiteral("-r"), QStringLiteral("50"),
                                      QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                      path, stem});
  const QImage image(stem + QStringLiteral(".png"));
  QFile::remove(stem + QStringLiteral(".png"));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
  }
  return dark;
}

// A page with a name on it, protected with `qpdf --encrypt geheim geheim 256`.
void writeProtected(const QString& path) {
  const QString plain = path + QStringLiteral(".open.pdf");
  {
    QPdfWriter pdf(plain);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(72);
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    p.drawText(QPointF(60, 160), QStringLiteral("Julian Seward"));
  }
  const ToolRun qpdf = runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), kPassword, kPassword,
                                                       QStringLiteral("256"), QStringLiteral("--"), plain, path});
  ASSERT_EQ(qpdf.status, 0) << qpdf.output.toStdString();
  QFile::remove(plain);
}

class ProtectedSaveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    v.pdfPath = v.home.filePath(QStringLiteral("beveiligd.pdf"));
    writeProtected(v.pdfPath);
    if (HasFatalFailure()) return;
    original = bytesOf(v.pdfPath);
    // No print scheduler answers: the print dialog offers the PDF file only.
    qputenv("CUPS_SERVER", v.home.filePath(QStringLiteral("geen-cupsd.sock")).toUtf8());
    ASSERT_TRUE(protectionOf(v.pdfPath).contains(QStringLiteral("AES-256"))) << protectionOf(v.pdfPath).toStdString();
    openViewer(v, 1280, kPassword);
  }

  int pending() const { return v.session->property("pendingCount").toInt(); }
  QQuickItem* shown(const QString& name, int timeoutMs = 10000) {
    QQuickItem* found = nullptr;
    spinUntil([&] { return (found = shownItem(v.window, name)) != nullptr; }, timeoutMs);
    return found;
  }
  bool gone(const QString& name, int timeoutMs = 10000) {
    return spinUntil([&] { return shownItem(v.window, name) == nullptr; }, timeoutMs);
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
  }
  // Text on the clipboard, pasted into the page as a pending text box.
  void addBox() {
    QGuiApplication::clipboard()->setText(kBoxText);
    QMetaObject::invokeMethod(v.state, "paste");
    ASSERT_TRUE(spinUntil([&] { return pending() == 1; })) << "nothing pasted";
  }
  // Z, "Tekst zoeken…", the name, and the main button marks every hit.
  void markName() {
    QTest::keyClick(v.window, Qt::Key_Z);
    QQuickItem* search = shown(QStringLiteral("redact-search"));
    ASSERT_NE(search, nullptr) << "Z did not take the redaction tool";
    click(search);
    QQuickItem* query = shown(QStringLiteral("redact-query"));
    ASSERT_NE(query, nullptr) << "no search dialog";
    ASSERT_TRUE(spinUntil([&] { return query->hasActiveFocus(); }));
    typeAsKeys(v.window, QStringLiteral("Seward"));
    QTest::keyClick(v.window, Qt::Key_Return);
    QQuickItem* markAll = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (markAll = shown(QStringLiteral("redact-main"), 0)) && markAll->isEnabled() &&
                                       markAll->property("text").toString().endsWith(QStringLiteral("arkeren")); },
                          30000));
    click(markAll);
    ASSERT_TRUE(spinUntil([&] { return v.session->property("redactionCount").toInt() >= 1; }));
    ASSERT_TRUE(gone(QStringLiteral("redact-query")));
  }
  // The chooser of a save, once it shows; Escape closes it.
  void escapeTheChooser() {
    QQuickItem* field = saveNameField(v.window);
    ASSERT_NE(field, nullptr) << "no file chooser";
    QTest::qWait(300);  // its opening
    QTest::keyClick(v.window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return saveNameField(v.window, 0) == nullptr; })) << "the chooser stayed";
    QTest::qWait(500);
  }
  ViewerWindow v;
  QByteArray original;
};

// Marks, Ctrl+S, "Opslaan als kopie…", Escape in the chooser: the marks are
// still pending and the file is as it was; the next Ctrl+S asks again, and
// "Origineel overschrijven" writes the original blacked out and protected.
TEST_F(ProtectedSaveWindow, ACancelledCopyKeepsTheMarksAndTheQuestion) {
  markName();
  if (HasFatalFailure()) return;
  const int marks = v.session->property("redactionCount").toInt();
  ASSERT_NE(shown(QStringLiteral("redact-clear")), nullptr) << "no \"Alles wissen\"";

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  click(shown(QStringLiteral("redact-copy")));
  escapeTheChooser();
  if (HasFatalFailure()) return;
  EXPECT_EQ(v.session->property("redactionCount").toInt(), marks);
  EXPECT_NE(shown(QStringLiteral("redact-clear"), 0), nullptr) << "\"Alles wissen\" is gone";
  EXPECT_TRUE(v.session->property("dirty").toBool());
  EXPECT_EQ(bytesOf(v.pdfPath), original) << "the file changed";

  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  QQuickItem* overwrite = shown(QStringLiteral("redact-overwrite"));
  ASSERT_NE(overwrite, nullptr) << "Ctrl+S did not ask the redaction question again";
  QTest::qWait(300);
  click(overwrite);
  ASSERT_TRUE(spinUntil([&] { return v.session->property("redactionCount").toInt() == 0; }, 30000));
  ASSERT_TRUE(spinUntil([&] { return !v.session->property("dirty").toBool(); }, 30000));
  EXPECT_NE(bytesOf(v.pdfPath), original);
  const QString text = textOf(v.pdfPath);
  EXPECT_FALSE(text.contains(QStringLiteral("Seward"))) << text.toStdString();
  EXPECT_TRUE(protectionOf(v.pdfPath).contains(QStringLiteral("AES-256"))) << protectionOf(v.pdfPath).toStdString();
}

// A pending text box (pasted text): Save as cancelled leaves it pending,
// Ctrl+Z removes it; placed again, Ctrl+S writes it into the protected file
// at once.
TEST_F(ProtectedSaveWindow, ATextBoxSurvivesACancelledSaveAsAndIsUndone) {
  const QString protection = protectionOf(v.pdfPath);
  addBox();
  if (HasFatalFailure()) return;
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  escapeTheChooser();
  if (HasFatalFailure()) return;
  EXPECT_EQ(pending(), 1);
  EXPECT_EQ(bytesOf(v.pdfPath), original);
  QTest::keyClick(v.window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return pending() == 0; })) << "Ctrl+Z left the box: " << pending();
  EXPECT_FALSE(textOf(v.pdfPath).contains(kBoxText));

  addBox();
  if (HasFatalFailure()) return;
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !v.session->property("dirty").toBool(); }, 30000)) << "not saved";
  EXPECT_TRUE(textOf(v.pdfPath).contains(kBoxText));
  EXPECT_EQ(protectionOf(v.pdfPath), protection);
}

// A pending text box, Ctrl+P to a PDF file, "Printen": the file is written
// and holds the box; the box stays pending in the document.
TEST_F(ProtectedSaveWindow, PrintingToAFileHoldsAPendingBox) {
  addBox();
  if (HasFatalFailure()) return;
  const QString target = v.home.filePath(QStringLiteral("afdruk.pdf"));
  QTest::keyClick(v.window, Qt::Key_P, Qt::ControlModifier);
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = findObject(v.window, QStringLiteral("printDialog"))) &&
                                     dialog->property("visible").toBool(); }))
      << "no print dialog";
  ASSERT_TRUE(spinUntil([&] { return findObject(dialog, QStringLiteral("toFile")) &&
                                     findObject(dialog, QStringLiteral("toFile"))->property("checked").toBool(); }));
  // "…", the chooser in the document's folder, the name typed, Enter.
  click(qobject_cast<QQuickItem*>(findObject(v.window, QStringLiteral("chooseFile"))));
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    field = qobject_cast<QQuickItem*>(findObject(v.window, QStringLiteral("fileNameTextField")));
    return field && field->isVisible();
  })) << "no file chooser";
  QTest::qWait(300);  // its opening
  field->forceActiveFocus();
  field->setProperty("text", QString());
  for (const QChar c : QStringLiteral("afdruk")) QTest::keyClick(v.window, c.toLatin1());
  QTest::keyClick(v.window, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return dialog->property("filePath").toString() == target; }))
      << dialog->property("filePath").toString().toStdString();
  // The dialog's own "Printen", not the toolbar's button of that name.
  auto* print = qobject_cast<QQuickItem*>(findObject(dialog, QStringLiteral("printButton")));
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(spinUntil([&] { return print->isEnabled(); })) << "Printen stays disabled";
  QTest::qWait(300);
  click(print);
  // Read once written whole (a page drawn from it).
  int printed = 0;
  ASSERT_TRUE(spinUntil([&] { return QFile::exists(target) && (printed = inkOf(target)) > 0; }, 60000))
      << "no file printed";
  EXPECT_EQ(pending(), 1);
  // Printed as an image of the page: the box shows as ink beside the
  // name the page already has.
  const int page = inkOf(v.pdfPath);
  EXPECT_GT(page, 0);
  EXPECT_GT(printed, page + page / 3) << "the print holds no more than the page: " << printed << " against " << page;
}

// A pending text box, "PDF's samenvoegen" with a second PDF, "Samenvoegen",
// and the merged document saved: it holds the box.
TEST_F(ProtectedSaveWindow, MergingHoldsAPendingBox) {
  writePdf(v.home.filePath(QStringLiteral("bijlage.pdf")));
  addBox();
  if (HasFatalFailure()) return;
  QMetaObject::invokeMethod(v.state->property("flows").value<QObject*>(), "merge");
  QQuickItem* add = shown(QStringLiteral("merge-add"));
  ASSERT_NE(add, nullptr) << "no merge dialog";
  QObject* files = findInItems(v.window->contentItem(), QStringLiteral("mergeFileDialog"));
  ASSERT_NE(files, nullptr);
  files->setProperty("currentFolder", QUrl::fromLocalFile(v.home.path()));
  QTest::qWait(300);  // the dialog's opening
  click(add);
  QQuickItem* list = shown(QStringLiteral("fileDialogListView"));
  ASSERT_NE(list, nullptr) << "no file dialog";
  QTest::qWait(300);
  QQuickItem* row = chooserRow(v.window, QStringLiteral("bijlage.pdf"));
  ASSERT_NE(row, nullptr) << "the PDF is not in the dialog's list";
  click(row);
  click(acceptButton(list));
  QQuickItem* run = shown(QStringLiteral("merge-run"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("merge-name-1"), 0) != nullptr; })) << "nothing was added";
  QTest::qWait(300);
  click(run);
  ASSERT_TRUE(gone(QStringLiteral("merge-add"), 30000)) << "no merge";
  QTest::qWait(500);

  // Ctrl+S: the merged document is saved where the chooser proposes.
  QTest::keyClick(v.window, Qt::Key_S, Qt::ControlModifier);
  QQuickItem* field = saveNameField(v.window);
  ASSERT_NE(field, nullptr) << "no chooser";
  QTest::qWait(300);
  const QString name = field->property("text").toString();
  QQuickItem* folder = shown(QStringLiteral("fileChooserFolder"));
  ASSERT_NE(folder, nullptr);
  const QString saved = QDir(folder->property("text").toString()).filePath(name);
  click(acceptButton(field));
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(saved).size() > 0 && textOf(saved).contains(kBoxText); }, 30000))
      << saved.toStdString() << ": " << textOf(saved).toStdString();
  EXPECT_TRUE(textOf(saved).contains(QStringLiteral("Julian Seward")));
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
