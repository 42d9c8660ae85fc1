// Comments in the program's window on a private X server, with the real
// core: the comment tool by its key, the name asked once, notes placed by a
// click and "Plaatsen" or Ctrl+Enter (one on a page turned a quarter), an
// own note dragged, a reply and a resolve from the side panel, Ctrl+S, and
// the saved file as qpdf reads it and as the program shows it when opened
// again; markup in a note's text shows as written and fetches nothing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "support/commented_pdf.h"
#include "support/program_window.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item || !item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

// A visible button of `root`'s tree showing `text`.
QQuickItem* buttonWithText(QQuickItem* item, const QString& text) {
  if (!item || !item->isVisible()) return nullptr;
  if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = buttonWithText(child, text)) return found;
  }
  return nullptr;
}

// The dialog named `name` that is open (`opened`), or still on screen while
// it opens or closes (`visible`).
QObject* dialogIn(QQuickWindow* window, const QString& name, const char* state = "opened") {
  QList<QObject*> all = window->findChildren<QObject*>(name);
  all += window->contentItem()->findChildren<QObject*>(name);
  for (QObject* o : all) {
    if (o->property(state).toBool()) return o;
  }
  return nullptr;
}
QObject* openDialog(QQuickWindow* window, const QString& name) { return dialogIn(window, name); }

// Every visible item of the window whose text holds `part`.
QList<QQuickItem*> textsShowing(QQuickItem* item, const QString& part) {
  QList<QQuickItem*> out;
  if (!item || !item->isVisible()) return out;
  if (item->metaObject()->indexOfProperty("text") >= 0 && item->property("text").toString().contains(part))
    out.append(item);
  for (QQuickItem* child : item->childItems()) out += textsShowing(child, part);
  return out;
}

class CommentsWindow : public ::testing::Test {
 protected:
  // A picture of the window in FOLVANE_SCREENSHOT_DIR, else ./screenshots/comments.
  void shoot(const QString& name) {
    QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/comments"));
    QDir().mkpath(dir);
    window_->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }

  void SetUp() override { ASSERT_TRUE(home_.isValid()); }
  void TearDown() override { closeWindow(); }

  void writeDocument(const QString& annasNote = QStringLiteral("Klopt dit?")) {
    pdfPath_ = home_.filePath(QStringLiteral("opmerkingen.pdf"));
    QFile file(pdfPath_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(commentedPdf(annasNote));
  }

  // The program on the document in a window `width` wide, the first page drawn.
  void openProgram(int width) {
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {pdfPath_}, width, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                          30000))
        << "the first page was not drawn";
    QQuickItem* viewer = item("viewer");
    ASSERT_NE(viewer, nullptr);
    state_ = viewer->property("viewerState").value<QObject*>();
    ASSERT_NE(state_, nullptr);
    session_ = state_->property("session").value<QObject*>();
    ASSERT_NE(session_, nullptr);
    QTest::qWait(400);  // the viewer's fade-in
  }
  void closeWindow() {
    delete window_.data();
    engine_.reset();
    settle();
  }

  QQuickItem* item(const QString& name) const { return findIn(window_->contentItem(), name); }
  QQuickItem* item(const char* name) const { return item(QString::fromLatin1(name)); }

  // Types `text` into the focused field, one key event per character.
  void typeText(const QString& text) {
    for (const QChar ch : text) {
      const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : Qt::Key_Space;
      QTest::sendKeyEvent(QTest::Click, window_.data(), Qt::Key(key), QString(ch),
                          ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
  }

  void click(QQuickItem* target, QPointF at) {
    ASSERT_NE(target, nullptr);
    const QPoint scene = target->mapToScene(at).toPoint();
    ASSERT_TRUE(QRect(QPoint(0, 0), window_->size()).contains(scene)) << "the point is outside the window";
    QTest::mouseMove(window_, scene);
    QTest::qWait(30);
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, scene);
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    click(target, QPointF(target->width() / 2, target->height() / 2));
  }

  // Waits until the item that `find` gives has stayed put on the screen for
  // a moment (the pages have stopped scrolling, the layout has settled) and
  // returns it. Items may be made again meanwhile: each look finds it anew.
  QQuickItem* settledOnScreen(const std::function<QQuickItem*()>& find) {
    QPointF last(-1e9, -1e9);
    int still = 0;
    QQuickItem* found = nullptr;
    const bool settled = spinUntil(
        [&] {
          found = find();
          const QPointF now = found ? found->mapToScene(QPointF(0, 0)) : QPointF(-1e9, -1e9);
          still = found && now == last ? still + 1 : 0;
          last = now;
          QTest::qWait(20);
          return still >= 10;
        },
        10000);
    return settled ? find() : nullptr;
  }
  QQuickItem* settledOnScreen(const QString& name) {
    return settledOnScreen([this, name] { return item(name); });
  }

  // The comment layer of `page` and its model.
  QObject* layerModel(int page) const {
    QQuickItem* layer = item(QStringLiteral("commentLayer-%1").arg(page));
    return layer ? layer->property("model").value<QObject*>() : nullptr;
  }
  qsizetype markers(int page) const {
    QObject* model = layerModel(page);
    return model ? model->property("markers").toList().size() : -1;
  }

  // The first marker row of `page` that may be dragged (one's own note).
  QVariantMap ownMarker(int page) const {
    QObject* model = layerModel(page);
    if (!model) return {};
    for (const QVariant& row : model->property("markers").toList()) {
      if (row.toMap().value(QStringLiteral("mayDrag")).toBool()) return row.toMap();
    }
    return {};
  }
  static QPointF centreOf(const QVariantMap& row) {
    return QPointF(row.value(QStringLiteral("x")).toDouble() + row.value(QStringLiteral("width")).toDouble() / 2,
                   row.value(QStringLiteral("y")).toDouble() + row.value(QStringLiteral("height")).toDouble() / 2);
  }

  // The new-note dialog after a click: `text` typed, then "Plaatsen" or
  // Ctrl+Enter.
  void writeNote(const QString& text, bool byCtrlEnter) {
    ASSERT_TRUE(spinUntil([&] { return openDialog(window_, QStringLiteral("commentDialog")) != nullptr; }, 10000))
        << "no comment dialog";
    EXPECT_EQ(openDialog(window_, QStringLiteral("nameDialog")), nullptr);
    QQuickItem* field = item("commentText");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }, 3000)) << "the text field has no focus";
    QQuickItem* save = item("commentSave");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->property("text").toString(), QStringLiteral("Plaatsen"));
    EXPECT_FALSE(save->isEnabled()) << "Plaatsen before any text";
    typeText(text);
    ASSERT_TRUE(spinUntil([&] { return save->isEnabled(); }, 3000));
    if (byCtrlEnter) {
      QTest::keyClick(window_, Qt::Key_Return, Qt::ControlModifier);
    } else {
      click(save);
    }
    ASSERT_TRUE(
        spinUntil([&] { return dialogIn(window_, QStringLiteral("commentDialog"), "visible") == nullptr; }, 5000));
    // The keys go back to the viewer, not to a hidden field.
    QQuickItem* focused = window_->activeFocusItem();
    EXPECT_TRUE(!focused || focused->isVisible()) << "a hidden item has the keys: " << qPrintable(focused->objectName());
  }

  // The panel's card of Anna's note (not her highlight).
  QVariantMap annasCard() const {
    QQuickItem* panel = item("commentPanel");
    if (!panel) return {};
    QObject* model = panel->property("model").value<QObject*>();
    for (const QVariant& row : model->property("rows").toList()) {
      const QVariantMap card = row.toMap();
      const QVariantMap root = card.value(QStringLiteral("root")).toMap();
      if (root.value(QStringLiteral("author")) == QStringLiteral("Anna") && !card.value(QStringLiteral("atMarkup")).toBool())
        return card;
    }
    return {};
  }

  QTemporaryDir home_;
  QString pdfPath_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QObject* state_ = nullptr;
  QObject* session_ = nullptr;
};

TEST_F(CommentsWindow, NotesARepliedAndResolvedThreadAndANoteOnATurnedPageReachTheSavedFile) {
  // Anna's note holds markup that would fetch an image from a listener on
  // this machine: it shows as written and nothing is asked of the listener.
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] { ++connections; });
  const QString markup =
      QStringLiteral("Klopt dit? <b>Vet</b><img src='http://127.0.0.1:%1/plaatje.png'>").arg(listener.serverPort());
  writeDocument(markup);
  openProgram(1280);

  // The comment tool by its key: the panel opens beside the pages.
  QTest::keyClick(window_, Qt::Key_O);
  ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == QStringLiteral("comment"); }, 5000));
  ASSERT_TRUE(spinUntil([&] { return !annasCard().isEmpty(); }, 30000)) << "Anna's thread is not in the panel";
  ASSERT_TRUE(spinUntil([&] { return markers(0) == 2; }, 30000)) << "the note and the highlight have markers";
  const QString key = annasCard().value(QStringLiteral("key")).toString();
  QQuickItem* card = item(QStringLiteral("commentCard-") + key);
  ASSERT_NE(card, nullptr);
  const QList<QQuickItem*> inCard = textsShowing(card, markup);
  ASSERT_FALSE(inCard.isEmpty()) << "the card does not show the note as written";

  // Hovering Anna's marker shows the note in its tooltip, as written too.
  // The pointer rests on it, nudged now and then: hover is per item, and
  // a marker made again after a listing starts without it.
  QQuickItem* marker = nullptr;
  int nudge = 0;
  EXPECT_TRUE(spinUntil(
      [&] {
        marker = item(QStringLiteral("commentHit-") + key);
        if (marker && nudge++ % 25 == 0) {
          QTest::mouseMove(window_, marker->mapToScene(QPointF(marker->width() / 2 + nudge % 2, marker->height() / 2))
                                        .toPoint());
        }
        return textsShowing(window_->contentItem(), markup).size() > inCard.size();
      },
      8000))
      << "no tooltip with the note" << (shoot(QStringLiteral("tooltip")), "");
  for (QQuickItem* shown : textsShowing(window_->contentItem(), markup)) {
    const QVariant format = shown->property("textFormat");
    // Text inputs have no format: they never read markup.
    if (format.isValid()) {
      EXPECT_EQ(format.toInt(), Qt::PlainText) << shown->metaObject()->className();
    }
  }
  spinUntil([&] { return connections > 0; }, 1500);
  EXPECT_EQ(connections, 0) << "the note's image was fetched";

  // A click on the first page asks the name, then the note's text.
  QQuickItem* firstPage = item("commentLayer-0");
  ASSERT_NE(firstPage, nullptr);
  click(firstPage, QPointF(firstPage->width() * 0.6, firstPage->height() * 0.3));
  ASSERT_TRUE(spinUntil([&] { return openDialog(window_, QStringLiteral("nameDialog")) != nullptr; }, 10000))
      << "the name is not asked";
  QQuickItem* nameField = item("nameField");
  ASSERT_NE(nameField, nullptr);
  ASSERT_TRUE(spinUntil([&] { return nameField->hasActiveFocus(); }, 3000));
  // The field offers the login name, selected: typing replaces it.
  ASSERT_TRUE(spinUntil([&] {
    return nameField->property("selectedText").toString() == nameField->property("text").toString();
  }, 3000)) << "the suggested name is not selected";
  typeText(QStringLiteral("Cees"));
  click(item("nameSave"));
  writeNote(QStringLiteral("Nieuwe notitie"), false);
  ASSERT_TRUE(spinUntil([&] { return markers(0) == 3; }, 30000)) << "the new note has no marker";

  // The own note follows a drag of 40 pixels to the right; no dialog opens.
  const QVariantMap own = ownMarker(0);
  ASSERT_FALSE(own.isEmpty()) << "the own note may not be dragged";
  const QPointF before = centreOf(own);
  const QPointF clickedAt(firstPage->width() * 0.6, firstPage->height() * 0.3);
  EXPECT_LT(QLineF(before, clickedAt).length(), 2) << "the note is not centred on the click";
  const QPoint grab = firstPage->mapToScene(before).toPoint();
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, grab);
  for (int dx = 5; dx <= 40; dx += 5) QTest::mouseMove(window_, grab + QPoint(dx, 0), 15);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 0), 15);
  EXPECT_TRUE(spinUntil(
      [&] {
        const QVariantMap moved = ownMarker(0);
        return !moved.isEmpty() && std::abs(centreOf(moved).x() - (before.x() + 40)) < 2 &&
               std::abs(centreOf(moved).y() - before.y()) < 2;
      },
      30000))
      << "the dragged note did not move 40 pixels";
  EXPECT_EQ(dialogIn(window_, QStringLiteral("commentDialog"), "visible"), nullptr) << "a drag opened the dialog";
  // Where it lies on the page, in points of the unturned page.
  const QPointF movedTo((before.x() + 40) / firstPage->width() * 595, 842 - before.y() / firstPage->height() * 842);

  // The turned page, shown 842 wide and 595 high, reached by End: a click
  // there places a note without asking the name again, by Ctrl+Enter.
  QTest::keyClick(window_, Qt::Key_End);
  QQuickItem* turned = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        turned = item("commentLayer-1");
        if (!turned || turned->width() <= 0) return false;
        const double top = turned->mapToScene(QPointF(0, 0)).y();
        return top >= 0 && top < window_->height() / 2;
      },
      10000))
      << "End did not bring the second page into view";
  ASSERT_TRUE((turned = settledOnScreen(QStringLiteral("commentLayer-1"))));
  ASSERT_NEAR(turned->width() / turned->height(), 842.0 / 595.0, 0.01) << "the turned page is shown wide";
  ASSERT_TRUE(spinUntil([&] { return markers(1) == 0; }, 30000));
  const QPointF local(turned->width() * 0.7, turned->height() * 0.25);
  const QPointF shownPoint(local.x() / turned->width() * 842, local.y() / turned->height() * 595);
  click(turned, local);
  writeNote(QStringLiteral("Op de gedraaide pagina"), true);
  ASSERT_TRUE(spinUntil([&] { return markers(1) == 1; }, 30000)) << "the note on the turned page has no marker";
  const QVariantMap placed = layerModel(1)->property("markers").toList().first().toMap();
  const QRectF markerBox(placed.value(QStringLiteral("x")).toDouble(), placed.value(QStringLiteral("y")).toDouble(),
                         placed.value(QStringLiteral("width")).toDouble(),
                         placed.value(QStringLiteral("height")).toDouble());
  EXPECT_TRUE(markerBox.contains(local)) << "the marker is not drawn under the click";

  // Back on the first page by Home, a tap on Anna's marker selects her
  // thread in the panel; there a reply by Enter, then resolved.
  QTest::keyClick(window_, Qt::Key_Home);
  ASSERT_TRUE(spinUntil(
      [&] {
        marker = item(QStringLiteral("commentHit-") + key);
        if (!marker) return false;
        const QPointF at = marker->mapToScene(QPointF(marker->width() / 2, marker->height() / 2));
        return at.y() > 100 && at.y() < window_->height() - 100;
      },
      10000))
      << "Home did not bring Anna's marker into view";
  ASSERT_TRUE((marker = settledOnScreen(QStringLiteral("commentHit-") + key)));
  click(marker);
  ASSERT_TRUE(spinUntil(
      [&] {
        card = item(QStringLiteral("commentCard-") + key);
        return card && card->property("selected").toBool();
      },
      5000))
      << "the tap did not select Anna's thread";
  QQuickItem* replyField = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (replyField = findIn(card, QStringLiteral("replyField"))) != nullptr; }, 5000))
      << "the selected card shows no reply field";
  ASSERT_TRUE((replyField = settledOnScreen([&]() -> QQuickItem* {
    QQuickItem* selected = item(QStringLiteral("commentCard-") + key);
    return selected ? findIn(selected, QStringLiteral("replyField")) : nullptr;
  })));
  click(replyField);
  ASSERT_TRUE(spinUntil([&] { return replyField->hasActiveFocus(); }, 3000));
  typeText(QStringLiteral("Akkoord"));
  QTest::keyClick(window_, Qt::Key_Return);
  ASSERT_TRUE(spinUntil(
      [&] {
        const QVariantList replies = annasCard().value(QStringLiteral("replies")).toList();
        return !replies.isEmpty() &&
               replies.last().toMap().value(QStringLiteral("text")).toString() == QStringLiteral("Akkoord");
      },
      30000))
      << "the reply is not in the thread";
  EXPECT_TRUE(spinUntil([&] { return replyField->property("text").toString().isEmpty(); }, 5000))
      << "the sent reply stays in the field";
  EXPECT_EQ(openDialog(window_, QStringLiteral("nameDialog")), nullptr) << "the name is asked again";

  card = item(QStringLiteral("commentCard-") + key);
  ASSERT_NE(card, nullptr);
  click(buttonWithText(card, QStringLiteral("Markeer als opgelost")));
  QQuickItem* resolvedBy = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        card = item(QStringLiteral("commentCard-") + key);
        resolvedBy = card ? findIn(card, QStringLiteral("resolvedBy")) : nullptr;
        return resolvedBy && resolvedBy->property("text").toString() == QStringLiteral("Opgelost door Cees · zojuist");
      },
      30000))
      << "the card does not name its resolver";
  EXPECT_EQ(openDialog(window_, QStringLiteral("nameDialog")), nullptr) << "the name is asked again";

  // Ctrl+S writes the file in place; Ctrl+W goes back to the home screen.
  ASSERT_TRUE(session_->property("dirty").toBool());
  QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return !session_->property("dirty").toBool() && !session_->property("busy").toBool(); },
                        60000))
      << "Ctrl+S did not save";
  QTest::keyClick(window_, Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return item("viewer") == nullptr && item("home") != nullptr; }, 10000))
      << "Ctrl+W did not close the saved document";

  int code = -1;
  const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfPath_}, &code);
  EXPECT_EQ(code, 0) << check.toStdString();
  const QList<QJsonObject> annotations = annotationsOf(pdfPath_);
  const QString seen = describeAnnotations(annotations);
  bool newNote = false, reply = false, state = false;
  QList<double> turnedRect;
  for (const QJsonObject& a : annotations) {
    if (annotationText(a, "/T") != QStringLiteral("Cees")) continue;
    const QString name = annotationText(a, "/NM");
    const QString contents = annotationText(a, "/Contents");
    if (contents == QStringLiteral("Nieuwe notitie")) {
      const QJsonArray r = a.value(QStringLiteral("/Rect")).toArray();
      newNote = r.size() == 4 && std::abs((r[0].toDouble() + r[2].toDouble()) / 2 - movedTo.x()) < 1.5 &&
                std::abs((r[1].toDouble() + r[3].toDouble()) / 2 - movedTo.y()) < 1.5;
    }
    if (contents == QStringLiteral("Op de gedraaide pagina")) {
      for (const QJsonValue& v : a.value(QStringLiteral("/Rect")).toArray()) turnedRect.append(v.toDouble());
    }
    const bool answersN1 = a.contains(QStringLiteral("/IRT")) && name.endsWith(QStringLiteral(":n1"));
    if (answersN1 && name.startsWith(QStringLiteral("folvane-re:")) && contents == QStringLiteral("Akkoord")) {
      reply = true;
    }
    if (answersN1 && annotationText(a, "/State") == QStringLiteral("Completed") &&
        annotationText(a, "/StateModel") == QStringLiteral("Review")) {
      state = true;
    }
  }
  EXPECT_TRUE(newNote) << "no note by Cees centred on " << movedTo.x() << ", " << movedTo.y() << " in\n"
                       << seen.toStdString();
  EXPECT_TRUE(reply) << "no reply to n1 in\n" << seen.toStdString();
  EXPECT_TRUE(state) << "no state reply Completed in the Review model in\n" << seen.toStdString();
  EXPECT_TRUE(turnedRectHolds(turnedRect, shownPoint))
      << "the note on the turned page is not under the click at " << shownPoint.x() << ", " << shownPoint.y() << " in\n"
      << seen.toStdString();

  // Opened again from the home screen's list, the program shows the
  // resolved thread and the new notes.
  QList<QQuickItem*> listed;
  ASSERT_TRUE(spinUntil(
      [&] { return !(listed = textsShowing(item("home"), QStringLiteral("opmerkingen.pdf"))).isEmpty(); }, 5000))
      << "the file is not listed on the home screen";
  QQuickItem* tile = settledOnScreen([&]() -> QQuickItem* {
    const QList<QQuickItem*> shown = textsShowing(item("home"), QStringLiteral("opmerkingen.pdf"));
    return shown.isEmpty() ? nullptr : shown.first();
  });
  ASSERT_NE(tile, nullptr);
  click(tile);
  ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                        30000))
      << "the saved file did not open again" << (shoot(QStringLiteral("reopen")), "");
  state_ = item("viewer")->property("viewerState").value<QObject*>();
  ASSERT_NE(state_, nullptr);
  QTest::qWait(400);  // the viewer's fade-in
  QTest::keyClick(window_, Qt::Key_O);
  ASSERT_TRUE(spinUntil([&] { return annasCard().value(QStringLiteral("resolved")).toBool(); }, 30000))
      << "Anna's thread is not resolved after reopening";
  EXPECT_TRUE(annasCard().value(QStringLiteral("resolvedBy")).toString().startsWith(QStringLiteral("Opgelost door Cees")));
  EXPECT_TRUE(spinUntil([&] { return markers(0) == 3 && markers(1) == 1; }, 30000)) << "the saved notes have no markers";
  EXPECT_EQ(openDialog(window_, QStringLiteral("nameDialog")), nullptr);

  // In a narrow window with the read tool, a tap on Anna's note opens it
  // read-only in the dialog, its markup as written.
  QTest::keyClick(window_, Qt::Key_V);
  ASSERT_TRUE(spinUntil([&] { return state_->property("tool").toString() == QStringLiteral("read"); }, 5000));
  window_->setWidth(700);
  ASSERT_TRUE(spinUntil([&] { return !item("viewer")->property("wide").toBool(); }, 5000));
  ASSERT_TRUE(spinUntil([&] { return (marker = item(QStringLiteral("commentHit-") + key)) != nullptr; }, 30000));
  ASSERT_TRUE((marker = settledOnScreen(QStringLiteral("commentHit-") + key)));
  click(marker);
  ASSERT_TRUE(spinUntil([&] { return openDialog(window_, QStringLiteral("commentDialog")) != nullptr; }, 10000))
      << "no dialog for Anna's note";
  QQuickItem* shownText = item("commentText");
  ASSERT_NE(shownText, nullptr);
  EXPECT_EQ(shownText->property("text").toString(), markup);
  EXPECT_EQ(shownText->property("textFormat").toInt(), Qt::PlainText);
  EXPECT_TRUE(shownText->property("readOnly").toBool()) << "another's note is editable";
  EXPECT_EQ(item("commentSave"), nullptr);
  EXPECT_EQ(item("commentDelete"), nullptr);
  click(item("commentClose"));
  EXPECT_TRUE(
      spinUntil([&] { return dialogIn(window_, QStringLiteral("commentDialog"), "visible") == nullptr; }, 5000));
  EXPECT_EQ(connections, 0) << "the note's image was fetched";
}

}  // namespace
}  // namespace folvane::test
