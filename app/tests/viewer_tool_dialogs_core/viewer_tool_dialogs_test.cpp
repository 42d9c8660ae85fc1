// The document tool dialogs as the user reaches them: the program's QML
// module and core run as the program runs them, with a generated PDF as the
// argument; the toolbar's buttons, its menus and the keys open the dialogs,
// and what they give back is looked for in the viewer and in the saved files
// (qpdf --check, pdfinfo, pdftotext).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "tool_dialogs_core/tool_fixtures.h"

namespace folvane::test {
namespace {

// Upper bound in milliseconds for waits on real work such as drawing, compressing, merging and
// saving. It is not a delay: a wait ends as soon as its condition holds, so a large value only
// slows a failing test.
constexpr int kTimeoutMs = 30000;

// Walks the item tree depth first, parent before children, and appends all matches, hidden ones
// included. The order matters to the callers: shown() takes the first visible match and viewer()
// takes the last match.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
  if (item->objectName() == name) found << item;
  for (QQuickItem* child : item->childItems()) collect(child, name, found);
}

// The "-" sends the text to standard output. simplified() turns line and page breaks into single
// spaces, so a document of several pages can be compared with one plain string.
QString wordsOf(const QString& path) { return runProgram("pdftotext", {path, "-"}).simplified(); }

// Each test calls openViewer() first, since each brings its own document; there is no SetUp that
// does it. Afterwards items are found by object name with shown() and all(), and popups with
// dialog() and isOpen(), because a popup is not an item in the visual tree. Helpers that use
// ASSERT macros return void, as those macros require.
class ViewerToolDialogs : public ::testing::Test {
 protected:
  // Opens `name` holding `bytes` in the program's viewer.
  void openViewer(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(home_.isValid());
    documentPath_ = home_.filePath(name);
    ASSERT_TRUE(writeFile(documentPath_, bytes));
    // The engine has to exist before the window and outlive it; TearDown takes them down in the
    // opposite order.
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {documentPath_}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The image item can be there before its picture is, so both are waited for. The item is
    // looked up anew in each round rather than kept from an earlier one.
    ASSERT_TRUE(spinUntil([&] { return shown("pageImage-0") && shown("pageImage-0")->property("hasImage").toBool(); },
                          kTimeoutMs))
        << "the first page was not drawn";
    ASSERT_NE(viewer(), nullptr);
    pause(350);  // the viewer's fade-in ends; the route stack takes no clicks during it
  }

  void TearDown() override {
    // The window goes before the engine its items run on. The QPointer is null if opening failed
    // or the window is already gone, and deleting null does nothing.
    delete window_.data();
    engine_.reset();
    settle();
  }

  QList<QQuickItem*> all(const QString& name) const {
    QList<QQuickItem*> found;
    if (window_) collect(window_->contentItem(), name, found);
    return found;
  }
  // The visible item of that name (menus keep hidden copies of entries).
  QQuickItem* shown(const QString& name) const {
    // isVisible() also takes the parents into account, so an entry inside a hidden menu is passed
    // over even if its own flag is set.
    for (QQuickItem* item : all(name))
      if (item->isVisible()) return item;
    return nullptr;
  }
  // The viewer on top.
  QQuickItem* viewer() const {
    // When a merge has opened a second viewer, the later one in tree order is the top one. Once
    // that is left, the same call gives the first viewer again.
    const QList<QQuickItem*> viewers = all(QStringLiteral("viewer"));
    return viewers.isEmpty() ? nullptr : viewers.last();
  }
  // Needs a viewer in the window: the result of viewer() is used without a null check, so this and
  // session() are for use after openViewer() has succeeded.
  QObject* viewerState() const { return viewer()->property("viewerState").value<QObject*>(); }
  QObject* session() const { return viewerState()->property("session").value<QObject*>(); }
  static QObject* stateOf(QQuickItem* viewer) { return viewer->property("viewerState").value<QObject*>(); }
  static QObject* sessionOf(QQuickItem* viewer) { return stateOf(viewer)->property("session").value<QObject*>(); }
  // The question host of the top viewer's flows (ViewerFlows.dialogs).
  QObject* flowDialogs() const {
    QObject* flows = viewerState()->property("flows").value<QObject*>();
    return flows ? flows->property("dialogs").value<QObject*>() : nullptr;
  }

  // The condition never holds, so the wait runs its full length. It serves where time must pass,
  // as for an animation, and there is no property to wait on.
  static void pause(int ms) { spinUntil([] { return false; }, ms); }

  // Waits until the named popup of the viewer is open.
  QObject* dialog(const QString& name) const {
    // Returns null instead of failing, so the caller asserts on the result. The popup is searched
    // for in each round, as it may be created only when its command runs. `opened` becomes true
    // after the opening transition, and it is read again after the pause in case the popup closed
    // meanwhile.
    QObject* found = nullptr;
    spinUntil(
        [&] {
          found = window_->contentItem()->findChild<QObject*>(name);
          return found != nullptr && found->property("opened").toBool();
        },
        10000);
    pause(150);
    return found != nullptr && found->property("opened").toBool() ? found : nullptr;
  }
  // Reads `visible`, not `opened`: a popup stays visible during its closing transition, so a false
  // result means it is entirely gone. A popup that does not exist counts as closed.
  bool isOpen(const QString& name) const {
    QObject* found = window_->contentItem()->findChild<QObject*>(name);
    return found != nullptr && found->property("visible").toBool();
  }

  void click(QQuickItem* item) const {
    ASSERT_NE(item, nullptr);
    // Mouse events take window coordinates, which are the scene's coordinates, so the item's
    // centre is mapped first. The click goes to whatever lies on top at that point, so a popup
    // over the item would receive it instead.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
  }
  void clickNamed(const QString& name) const {
    QQuickItem* item = nullptr;
    // Waits for the item to be enabled as well as visible, because some buttons become usable only
    // when work is done, such as the save button after compressing.
    spinUntil([&] { return (item = shown(name)) != nullptr && item->isEnabled(); }, 10000);
    ASSERT_NE(item, nullptr) << name.toStdString();
    click(item);
  }
  // Opens the toolbar menu behind `button` and picks the entry of `command`.
  void menuCommand(const QString& button, const QString& command) {
    // The entry can be clicked only once its menu is open, hence the pause between the two clicks.
    // Entries are named after their command: "compress" is looked for as "menu-compress".
    clickNamed(button);
    pause(250);
    clickNamed(QStringLiteral("menu-") + command);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window_, k, mods);
    settle();
  }
  QString text(const QString& name) const {
    QQuickItem* item = shown(name);
    // A missing item gives a placeholder with its name, so a comparison fails with a telling
    // message and a missing item is not mistaken for an empty text.
    return item ? item->property("text").toString() : QStringLiteral("<geen %1>").arg(name);
  }

  // Files dropped on the item as a file manager drops them.
  void dropFiles(QQuickItem* target, const QStringList& paths) {
    ASSERT_NE(target, nullptr);
    // The events only point to this object, so it must live until the drop is delivered.
    // sendEvent() delivers at once, which makes a local variable sufficient.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // Enter, move and drop are sent in the order of a real drag, since the receiving area is found
    // and accepts the drag before the drop reaches it. All three use the target's centre.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &drop);
    settle();
  }

  void expectChecked(const QString& path) {
    // Starts at -1 so that the check fails if no exit code is ever stored. qpdf gives a nonzero
    // code for warnings too, so a file that is merely repairable does not pass.
    int code = -1;
    const QString check = runProgram("qpdf", {"--check", path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
  }

  // Holds the document and the files the tests write, and is handed to the program as its home.
  // Declared first, it is destroyed last, after the window and engine members.
  QTemporaryDir home_;
  QString documentPath_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
};

TEST_F(ViewerToolDialogs, TheToolsMenuOpensCompressionWhichShrinksACopyAndLeavesTheDocument) {
  openViewer("foto.pdf", largeImagePdf(1800));
  const QByteArray before = readFile(documentPath_);
  menuCommand("toolsMenuButton", "compress");
  ASSERT_NE(dialog("compressDialog"), nullptr);
  clickNamed("compress-run");
  ASSERT_TRUE(spinUntil([&] { return shown("compress-result") != nullptr; }, kTimeoutMs));
  // Only the end of the sentence is compared, which leaves the percentage free; it depends on how
  // well the image compresses.
  EXPECT_TRUE(text("compress-result").endsWith("% kleiner, 1 afbeelding verkleind).")) << text("compress-result").toStdString();
  EXPECT_TRUE(shown("compress-save") && shown("compress-save")->isEnabled());
  // The open document is not changed by compressing a copy.
  EXPECT_FALSE(session()->property("dirty").toBool());
  key(Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return !isOpen("compressDialog"); }));
  EXPECT_EQ(readFile(documentPath_), before);
}

TEST_F(ViewerToolDialogs, SavingTheCompressedCopyAsksWhereAndWritesItThere) {
  openViewer("foto.pdf", largeImagePdf(1800));
  const QByteArray before = readFile(documentPath_);
  QObject* host = flowDialogs();
  ASSERT_NE(host, nullptr);
  // The spy has to be in place before the save button is clicked, or the question would be missed.
  // The signature is matched as text, so isValid() catches a misspelt or changed signal at once,
  // not after a long wait.
  QSignalSpy questions(host, SIGNAL(question(int,QString,QVariantMap)));
  ASSERT_TRUE(questions.isValid());
  menuCommand("toolsMenuButton", "compress");
  ASSERT_NE(dialog("compressDialog"), nullptr);
  clickNamed("compress-run");
  ASSERT_TRUE(spinUntil([&] { return shown("compress-save") && shown("compress-save")->isEnabled(); }, kTimeoutMs));
  pause(200);  // the footer lays out the button that replaced "Verkleinen"
  clickNamed("compress-save");
  ASSERT_TRUE(spinUntil([&] { return !questions.isEmpty(); }, kTimeoutMs)) << "no question asked";
  // The arguments are the question's id, its kind and its details. The id is passed back with the
  // answer below, which ties the answer to this question.
  const QList<QVariant> asked = questions.takeFirst();
  ASSERT_EQ(asked.at(1).toString(), "saveLocation");
  const QVariantMap args = asked.at(2).toMap();
  EXPECT_EQ(args.value("name").toString(), "foto (verkleind).pdf");
  EXPECT_EQ(args.value("folder").toUrl(), QUrl::fromLocalFile(home_.path()));
  // The chosen file is the answer (the file dialog itself is the platform's).
  const QString target = home_.filePath("klein.pdf");
  QMetaObject::invokeMethod(host, "answer", Q_ARG(int, asked.at(0).toInt()),
                            Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(target))));
  ASSERT_TRUE(spinUntil([&] { return !isOpen("compressDialog"); }, kTimeoutMs)) << "the dialog stays after saving";
  ASSERT_TRUE(QFileInfo::exists(target));
  expectChecked(target);
  EXPECT_LT(QFileInfo(target).size(), before.size());
  EXPECT_EQ(readFile(documentPath_), before);
  EXPECT_FALSE(session()->property("dirty").toBool());
}

TEST_F(ViewerToolDialogs, TheMergeButtonTakesDroppedPdfsInDropOrderAndOpensTheResultInAViewerOfItsOwn) {
  openViewer("Rapport.PDF", textPdf("Rapport", 2));
  const QString alfa = home_.filePath("alfa.pdf");
  const QString bravo = home_.filePath("BRAVO.PDF");
  const QString png = home_.filePath("foto.png");
  ASSERT_TRUE(writeFile(alfa, textPdf("Alfa", 1)));
  ASSERT_TRUE(writeFile(bravo, textPdf("Bravo", 3)));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(png));

  clickNamed("mergeButton");
  QObject* merge = dialog("mergeDialog");
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(text("merge-status"), "Voeg minstens één PDF toe");
  QObject* state = merge->property("mergeState").value<QObject*>();
  ASSERT_NE(state, nullptr);
  // The lambda below adds a notice only if it differs from the last one seen, so a notice that
  // stays up over many 5 ms ticks is listed once.
  QStringList notices;
  // The notice is read while it is shown.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QString notice = state->property("notice").toString();
    if (!notice.isEmpty() && (notices.isEmpty() || notices.last() != notice)) notices << notice;
  });
  poll.start(5);

  dropFiles(shown("merge-status"), {alfa, png, bravo});
  // Three entries are the open document at index 0 and the two dropped PDFs; the PNG is refused.
  // The page total checked below is 2 + 1 + 3 = 6.
  ASSERT_TRUE(spinUntil([&] { return state->property("count").toInt() == 3 && shown("merge-name-2"); }, kTimeoutMs));
  poll.stop();
  EXPECT_EQ(notices, QStringList{"Alleen PDF-bestanden kunnen worden toegevoegd."});
  EXPECT_EQ(text("merge-name-1"), "alfa.pdf");
  EXPECT_EQ(text("merge-name-2"), "BRAVO.PDF");
  EXPECT_EQ(text("merge-status"), "3 bestanden · 6 pagina's");

  // The result opens in a viewer of its own, with unsaved changes.
  QQuickItem* first = viewer();
  // The first viewer was fetched before this click because viewer() returns the merged one from
  // here on.
  clickNamed("merge-run");
  ASSERT_TRUE(spinUntil([&] { return all("viewer").size() == 2; }, kTimeoutMs)) << "no viewer for the merged document";
  ASSERT_TRUE(spinUntil([&] { return !isOpen("mergeDialog"); }));
  QQuickItem* merged = viewer();
  ASSERT_NE(merged, first);
  EXPECT_EQ(stateOf(merged)->property("pageCount").toInt(), 6);
  EXPECT_TRUE(sessionOf(merged)->property("dirty").toBool());
  // A QPointer, because leaving the viewer may destroy the document. At the end either outcome
  // counts: the object is gone, or it reports itself closed.
  QPointer<QObject> mergedDocument = merged->property("document").value<QObject*>();
  ASSERT_FALSE(mergedDocument.isNull());
  EXPECT_TRUE(mergedDocument->property("unsaved").toBool());
  ASSERT_TRUE(spinUntil([&] {
    QList<QQuickItem*> pages;
    // Searches below the merged viewer only. Both viewers have a "pageImage-0", and the first
    // one's is already drawn, so a search of the whole window could succeed too early.
    collect(merged, QStringLiteral("pageImage-0"), pages);
    return !pages.isEmpty() && pages.first()->property("hasImage").toBool();
  }, kTimeoutMs)) << "the merged document's first page was not drawn";
  // The first viewer keeps its own document, unchanged.
  EXPECT_EQ(stateOf(first)->property("pageCount").toInt(), 2);
  EXPECT_EQ(stateOf(first)->property("documentName").toString(), "Rapport.PDF");
  EXPECT_FALSE(sessionOf(first)->property("dirty").toBool());

  // Leaving it asks about the unsaved result; not saving closes it.
  pause(350);
  clickNamed("closeViewer");
  // Each viewer has its own question; the merged one's is asked.
  ASSERT_TRUE(spinUntil([&] {
    // Goes through all dialogs of that name, where dialog() would look at just the first one
    // found, which may belong to the other viewer and never open.
    for (QObject* question : window_->findChildren<QObject*>("discardDialog"))
      if (question->property("opened").toBool()) return true;
    return false;
  }, 10000)) << "leaving the unsaved result asked nothing";
  pause(150);
  clickNamed("dontSave");
  ASSERT_TRUE(spinUntil([&] { return all("viewer").size() == 1; }, kTimeoutMs));
  EXPECT_EQ(viewer(), first);
  EXPECT_TRUE(spinUntil([&] { return mergedDocument.isNull() || mergedDocument->property("closed").toBool(); }))
      << "the merged document stays open after its viewer is left";
  EXPECT_EQ(stateOf(first)->property("pageCount").toInt(), 2);
  EXPECT_TRUE(first->isVisible());
}

TEST_F(ViewerToolDialogs, CtrlRReordersTheViewersPagesAndSavingKeepsTheOrder) {
  openViewer("vijf.pdf", textPdf("Pagina", 5));
  QObject* canvas = viewerState()->property("canvas").value<QObject*>();
  // Without the scroll animation: the page in view is settled before Ctrl+R.
  QMetaObject::invokeMethod(canvas, "goToPage", Q_ARG(int, 2), Q_ARG(bool, false));
  ASSERT_TRUE(spinUntil([&] { return canvas->property("currentPage").toInt() == 2; }));
  pause(300);
  // Checked again after the pause: reaching the page is not enough, it must also still be the
  // current one, because the dialog selects the page in view.
  ASSERT_EQ(canvas->property("currentPage").toInt(), 2) << "the viewer left the page it was sent to";
  key(Qt::Key_R, Qt::ControlModifier);
  QObject* orderDialog = dialog("reorderPagesDialog");
  ASSERT_NE(orderDialog, nullptr);
  QObject* order = orderDialog->property("orderState").value<QObject*>();
  ASSERT_NE(order, nullptr);
  // The page in view is the selected one once the dialog has settled.
  ASSERT_TRUE(spinUntil([&] { return order->property("selected").toInt() == 2 && text("reorder-position-2") == "3"; }))
      << "selected " << order->property("selected").toInt() << ", in view " << canvas->property("currentPage").toInt()
      << ", position 2 shows " << text("reorder-position-2").toStdString();
  // Page indexes count from 0 and the shown positions from 1. The third page, index 2, shows "3"
  // and moves one place forward to show "2". The label's name stays with the page and not with the
  // place, so "reorder-position-2" is read both times.
  key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(spinUntil([&] { return text("reorder-position-2") == "2"; })) << text("reorder-position-2").toStdString();
  clickNamed("reorder-apply");
  ASSERT_TRUE(spinUntil([&] { return session()->property("dirty").toBool(); }, kTimeoutMs));
  ASSERT_TRUE(spinUntil([&] { return !isOpen("reorderPagesDialog"); }));
  EXPECT_TRUE(spinUntil([&] { return canvas->property("currentPage").toInt() == 1; }))
      << "the viewer follows the page it was on";

  key(Qt::Key_S, Qt::ControlModifier);
  // The cleared dirty flag tells that the save is done, so the file is read only after it. With
  // the third page moved forward, the words come out as 1, 3, 2, 4, 5.
  ASSERT_TRUE(spinUntil([&] { return !session()->property("dirty").toBool(); }, kTimeoutMs));
  expectChecked(documentPath_);
  EXPECT_EQ(wordsOf(documentPath_), "Pagina 1 Pagina 3 Pagina 2 Pagina 4 Pagina 5");
}

TEST_F(ViewerToolDialogs, PropertiesShowTheDocumentsFieldsAndAppliedValuesAreSaved) {
  openViewer("info.pdf", textPdf("Inhoud", 1, {{"Title", "Oude titel"}, {"Author", "Jan"}, {"Subject", "Over iets"}}));
  // Alt+Enter opens it, Escape closes it unchanged.
  key(Qt::Key_Return, Qt::AltModifier);
  ASSERT_NE(dialog("metadataDialog"), nullptr);
  EXPECT_EQ(text("metadata-field-0"), "Oude titel");
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !isOpen("metadataDialog"); }));
  EXPECT_FALSE(session()->property("dirty").toBool());

  clickNamed("propertiesButton");
  ASSERT_NE(dialog("metadataDialog"), nullptr);
  EXPECT_EQ(text("metadata-field-0"), "Oude titel");
  EXPECT_EQ(text("metadata-field-1"), "Jan");
  EXPECT_EQ(text("metadata-field-2"), "Over iets");
  // The text is set directly, without keystrokes. Title is changed, Subject is emptied and Author
  // is left alone, so the saved file shows all three outcomes: replaced, removed and kept.
  shown("metadata-field-0")->setProperty("text", "Nieuwe titel");
  shown("metadata-field-2")->setProperty("text", "");
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !isOpen("metadataDialog"); }, kTimeoutMs));
  ASSERT_TRUE(spinUntil([&] { return session()->property("dirty").toBool(); }, kTimeoutMs));

  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !session()->property("dirty").toBool(); }, kTimeoutMs));
  EXPECT_EQ(pdfinfoField(documentPath_, "Title"), std::optional<QString>("Nieuwe titel"));
  EXPECT_EQ(pdfinfoField(documentPath_, "Author"), std::optional<QString>("Jan"));
  EXPECT_EQ(pdfinfoField(documentPath_, "Subject"), std::nullopt) << "an emptied entry is gone, not empty";
}

TEST_F(ViewerToolDialogs, SettingsOpenFromTheToolbarButtonAndTheMoreMenu) {
  openViewer("los.pdf", textPdf("Los", 1));
  // The order of the two ways matters: the second narrows the window from 1360 to 900 and leaves
  // it so, while the first needs the button that is on the toolbar at full width.
  for (const auto& open : std::vector<std::function<void()>>{
           [&] { clickNamed("settingsButtonTool"); },
           [&] {
             // Narrower, the toolbar keeps its commands in the more menu.
             window_->resize(900, window_->height());
             pause(300);
             menuCommand("moreMenuButton", "showSettings");
           }}) {
    open();
    ASSERT_NE(dialog("settingsDialog"), nullptr);
    for (const QString name : {"black", "white", "a4"}) {
      QQuickItem* picture = shown("settings-picture-" + name);
      ASSERT_NE(picture, nullptr) << name.toStdString();
      EXPECT_TRUE(spinUntil([&] { return picture->property("status").toInt() == 1; })) << name.toStdString();
    }
    // Expected in both rounds, since the test opens and closes the dialog without picking another
    // picture.
    EXPECT_EQ(shown("settings-mark-black")->property("name").toString(), "check_circle");
    clickNamed("settings-close");
    // The dialog must be gone before the next round, or it would still cover the toolbar and
    // dialog() could find the old one open.
    ASSERT_TRUE(spinUntil([&] { return !isOpen("settingsDialog"); }));
  }
}

}  // namespace
}  // namespace folvane::test
