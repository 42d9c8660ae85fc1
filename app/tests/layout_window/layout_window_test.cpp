// The layout of the viewer's menus and dialogs in the program window on a
// real X server, 900 and 1360 pixels wide: nothing overprints anything else,
// and everything stays inside its dialog and the window. With
// FOLVANE_SCREENSHOTS set to a folder, each case leaves its pictures there.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "support/each_case_alone.h"
#include "support/program_viewer.h"

namespace folvane::test {
namespace {

// Walks the tree depth first and appends a match before the matches among its children, so out
// keeps the order of the item tree. An invisible item ends the walk for its whole subtree. A match
// does not end it, so items inside a matching item are gathered too. The list is not cleared
// first; callers pass an empty one.
void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& match, QList<QQuickItem*>& out) {
  if (!item->isVisible()) return;
  if (match(item)) out << item;
  for (QQuickItem* child : item->childItems()) collect(child, match, out);
}

// The part of a text item its letters cover (they may reach past the item).
QRectF inkRect(QQuickItem* text) {
  // The item's width says how much room the text was given, contentWidth how much its letters
  // take. Checks for overprinting need the second: a text of 260 in an item of 200 reaches 60 past
  // it, which the item's own rectangle would hide.
  const double w = text->property("contentWidth").toDouble();
  const double h = text->property("contentHeight").toDouble();
  // Right-aligned letters end at the item's right edge, so they start at width minus contentWidth:
  // 60 wide in an item of 200 starts at 140. Where the letters are wider than the item this goes
  // negative, and the rectangle reaches out on the left.
  const double x = text->property("horizontalAlignment").toInt() == Qt::AlignRight ? text->width() - w : 0;
  // The height is capped at the item's own, the width is not: only letters running out sideways
  // make the rectangle larger than the item. The result is in scene coordinates, so it compares
  // directly with rectangles of other items.
  return text->mapRectToScene(QRectF(x, 0, w, std::min(h, text->height())));
}

// Half a pixel of slack on each side keeps fractional positions from failing a check: with an
// outer right edge at 900, an inner one at 900.4 passes and one at 901 does not. QRectF counts a
// rectangle without width or height as not contained, so an empty item fails here.
bool inside(const QRectF& outer, const QRectF& inner) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner); }

// Gives the top left corner and then the size, not two corners, for the failure messages.
std::string describe(const QRectF& r) {
  return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The fixture puts its own open over the one of ProgramViewerTest, which it hides by name. A test
// that writes its own PDF has to call ProgramViewerTest::open in full, as the one with the
// resolved comment does.
class LayoutWindow : public ProgramViewerTest {
 protected:
  // The document `name` of `pages` pages, with `title` in its information.
  void open(const QString& name, int width, int pages = 3, const QString& title = QString()) {
    // A failed ASSERT leaves only this function, not the test that called it. That is why the
    // tests check HasFatalFailure() straight after opening and return before they use the window.
    ASSERT_TRUE(home_.isValid());
    const QString path = home_.filePath(name);
    {
      // The writer and its painter live in a block of their own: the painter, declared last, goes
      // first and ends the drawing, then the writer goes. The PDF has to be complete on disk
      // before the program opens it below the block.
      QPdfWriter pdf(path);
      pdf.setTitle(title);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      // At 72 dots per inch one painter unit is one point, so the text position below is in
      // points.
      pdf.setResolution(72);
      QPainter p(&pdf);
      p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
      for (int i = 1; i <= pages; ++i) {
        // The writer starts with a page ready, so only later pages ask for a new one; otherwise
        // the document would begin with a blank page. Each page holds the word "zoeken" once,
        // which lets the search tests expect as many hits as pages.
        if (i > 1) pdf.newPage();
        p.drawText(QPointF(60, 160), QStringLiteral("Pagina %1 met het woord zoeken").arg(i));
      }
    }
    ProgramViewerTest::open(path, width);
  }
  void resize(int width, int height = 880) {
    window_->resize(width, height);
    // The outcome of this wait is not checked: if the window does not take the size within three
    // seconds the test goes on. windowRect() reads the real size, so later checks compare with the
    // window as it is. The extra wait lets the layout follow.
    spinUntil([&] { return window_->width() == width && window_->height() == height; }, 3000);
    QTest::qWait(400);
  }
  QRectF windowRect() const { return QRectF(0, 0, window_->width(), window_->height()); }
  void shoot(const QString& name) {
    const QString folder = qEnvironmentVariable("FOLVANE_SCREENSHOTS");
    // Without the variable no picture is taken and the checks run the same. A name used twice
    // overwrites the earlier picture, so callers put the size or index in it where they want to
    // keep several.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window_->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  }
  // The popup (dialog or menu) holding `inner`.
  static QQuickItem* popupOf(QQuickItem* inner) {
    // Climbs the visual parents, starting with inner itself, to the nearest popup item. The class
    // is matched by name because it is private to Qt Quick Controls. The result is null when no
    // popup encloses the item.
    QQuickItem* p = inner;
    while (p && !p->inherits("QQuickPopupItem")) p = p->parentItem();
    return p;
  }

};

// "Meer": each entry's text and keys side by side, every entry inside the
// menu and the menu inside the window, in a short window too (its entries
// then scroll); the anchor's tooltip does not cover the open menu.
TEST_F(LayoutWindow, TheMeerMenuFitsItsEntriesAndTheWindow) {
  open(QStringLiteral("brief.pdf"), 900);
  if (HasFatalFailure()) return;
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{900, 880}, Size{1100, 880}, Size{900, 520}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    resize(size.width, size.height);
    // Looked up and measured after the resize, since the toolbar lays itself out anew for each
    // width and the click goes to a point in the window.
    QQuickItem* anchor = shown(QStringLiteral("moreMenuButton"));
    ASSERT_NE(anchor, nullptr);
    // Pointed at, then pressed, as a user opens it.
    const QPoint centre = anchor->mapToScene(QPointF(anchor->width() / 2, anchor->height() / 2)).toPoint();
    QTest::mouseMove(window_, centre);
    QTest::qWait(900);  // long enough for a tooltip
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    QObject* menu = item(QStringLiteral("moreMenuAnchor"))->property("menu").value<QObject*>();
    ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }, 3000));
    // This second wait gives a late tooltip time to appear over the open menu and the opening time
    // to finish, before positions are read.
    QTest::qWait(900);
    shoot(QStringLiteral("meer-%1x%2").arg(size.width).arg(size.height));

    // The menu is a QObject without a place in the scene. Its contentItem is an item, and the
    // popup item around that gives the menu's outer rectangle.
    QQuickItem* menuItem = qobject_cast<QQuickItem*>(menu->property("contentItem").value<QObject*>());
    ASSERT_NE(menuItem, nullptr);
    QQuickItem* popup = popupOf(menuItem);
    ASSERT_NE(popup, nullptr);
    const QRectF menuRect = sceneRect(popup);
    EXPECT_TRUE(inside(windowRect(), menuRect)) << describe(menuRect);

    const int count = menu->property("count").toInt();
    QQuickItem* last = nullptr;
    for (int i = 0; i < count; ++i) {
      // Stays null if the call does not deliver an item. Null, hidden and zero-height entries take
      // no room and are passed over, so last ends as the last entry that does take room.
      QQuickItem* entry = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
      if (!entry || !entry->isVisible() || entry->height() <= 0) continue;
      last = entry;
      QList<QQuickItem*> texts;
      collect(entry, [](QQuickItem* i) { return i->inherits("QQuickText") && !i->property("text").toString().isEmpty(); },
              texts);
      for (int a = 0; a < texts.size(); ++a) {
        EXPECT_LE(inkRect(texts[a]).right(), sceneRect(entry).right() + 0.5)
            << texts[a]->property("text").toString().toStdString() << " sticks out of its entry";
        // Starting at a + 1 compares each pair once and no text with itself: three texts give the
        // pairs 0-1, 0-2 and 1-2.
        for (int b = a + 1; b < texts.size(); ++b)
          EXPECT_FALSE(inkRect(texts[a]).intersects(inkRect(texts[b])))
              << texts[a]->property("text").toString().toStdString() << " overprints "
              << texts[b]->property("text").toString().toStdString();
      }
      EXPECT_LE(sceneRect(entry).width(), menuRect.width() + 0.5);
    }
    // Without this, a menu in which no entry takes room would pass the loop above with nothing
    // checked.
    ASSERT_NE(last, nullptr);
    // The last entry can be seen: in view, or reached by scrolling the list.
    QQuickItem* list = menuItem;
    // In the short window the last entry may lie below the menu's edge. That is accepted only if
    // the list is interactive, so that the user can scroll to it.
    const bool lastInView = inside(menuRect, sceneRect(last));
    EXPECT_TRUE(lastInView || list->property("interactive").toBool())
        << "the last entry " << describe(sceneRect(last)) << " is cut off in " << describe(menuRect);

    // No tooltip over the open menu.
    QList<QQuickItem*> tips;
    // Searches the whole window, as a tooltip is not part of the menu. The area is the menu
    // widened by 4 on both sides and by 40 at the top: for a menu from x 600 to 850 with its top
    // at 50, it runs from 596 to 854 and starts at 10.
    collect(window_->contentItem(),
            [&](QQuickItem* i) {
              return i->inherits("QQuickText") && i->property("text").toString() == QStringLiteral("Meer") &&
                     sceneRect(i).intersects(menuRect.adjusted(-4, -40, 4, 0));
            },
            tips);
    EXPECT_TRUE(tips.isEmpty()) << "the tooltip \"Meer\" shows over the menu";

    // The next size begins by pressing the same button, so the menu has to be gone first.
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(spinUntil([&] { return !menu->property("visible").toBool(); }, 3000));
  }
}

// "PDF verkleinen": each level's radio button beside its label and
// description, all inside the dialog.
TEST_F(LayoutWindow, TheCompressDialogKeepsItsRadioButtonsBesideTheirTexts) {
  open(QStringLiteral("brief.pdf"), 900);
  if (HasFatalFailure()) return;
  QMetaObject::invokeMethod(flows(), "compress");
  QQuickItem* first = nullptr;
  // Level 0 gets ten seconds; if it does not show, any visible level will do within one more
  // second. The item found serves only to reach the dialog around it.
  ASSERT_TRUE(spinUntil([&] { return (first = shown(QStringLiteral("compress-level-0"))) != nullptr; }, 10000) ||
              spinUntil([&] {
                return (first = findWhere(window_->contentItem(), [](QQuickItem* i) {
                          return i->isVisible() && i->objectName().startsWith(QStringLiteral("compress-level-"));
                        })) != nullptr;
              }, 1000))
      << "no compress dialog";
  for (const int width : {900, 1360}) {
    SCOPED_TRACE(width);
    resize(width);
    shoot(QStringLiteral("compress-%1").arg(width));
    QQuickItem* dialog = popupOf(first);
    ASSERT_NE(dialog, nullptr);
    const QRectF dialogRect = sceneRect(dialog);
    EXPECT_TRUE(inside(windowRect(), dialogRect)) << describe(dialogRect);
    QList<QQuickItem*> levels;
    collect(dialog, [](QQuickItem* i) { return i->objectName().startsWith(QStringLiteral("compress-level-")); },
            levels);
    ASSERT_FALSE(levels.isEmpty());
    // The buttons of all levels are gathered before any text is checked, so that each text is held
    // against every button. A description running down into the next option's button is then found
    // as well.
    QList<QRectF> radios;
    for (QQuickItem* level : levels) {
      QQuickItem* indicator = qobject_cast<QQuickItem*>(level->property("indicator").value<QObject*>());
      ASSERT_NE(indicator, nullptr);
      radios << sceneRect(indicator);
    }
    for (QQuickItem* level : levels) {
      SCOPED_TRACE(level->objectName().toStdString());
      EXPECT_TRUE(inside(dialogRect, sceneRect(level)));
      QList<QQuickItem*> texts;
      collect(level, [](QQuickItem* i) { return i->inherits("QQuickText") && !i->property("text").toString().isEmpty(); },
              texts);
      // A level needs at least two non-empty texts, its label and its description; with fewer, the
      // loop below would prove too little.
      ASSERT_GE(texts.size(), 2);
      for (QQuickItem* text : texts) {
        for (const QRectF& radio : radios)
          EXPECT_FALSE(inkRect(text).intersects(radio))
              << text->property("text").toString().toStdString() << " " << describe(inkRect(text))
              << " under a radio button " << describe(radio);
        // Inside its own option (not running into the next one) and the dialog.
        EXPECT_TRUE(inside(sceneRect(level), inkRect(text))) << text->property("text").toString().toStdString();
        EXPECT_TRUE(inside(dialogRect, inkRect(text))) << text->property("text").toString().toStdString();
      }
    }
  }
}

// "Printen": the printer list, the file line and its "…" button inside the
// dialog.
TEST_F(LayoutWindow, ThePrintDialogKeepsItsControlsInside) {
  open(QStringLiteral("brief.pdf"), 900);
  if (HasFatalFailure()) return;
  QMetaObject::invokeMethod(flows(), "print");
  QQuickItem* printers = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (printers = shown(QStringLiteral("printerBox"))) != nullptr; }, 15000))
      << "no print dialog";
  for (const int width : {900, 1360}) {
    SCOPED_TRACE(width);
    resize(width);
    shoot(QStringLiteral("print-%1").arg(width));
    QQuickItem* dialog = popupOf(printers);
    ASSERT_NE(dialog, nullptr);
    const QRectF dialogRect = sceneRect(dialog);
    EXPECT_TRUE(inside(windowRect(), dialogRect)) << describe(dialogRect);
    for (const char* name : {"printerBox", "chooseFile", "filePathLabel", "fromBox", "toBox", "copiesBox", "collate",
                             "printButton", "cancelButton"}) {
      // Searched inside the dialog and only among visible items, so a control that is missing or
      // hidden fails the test by name instead of being skipped.
      QQuickItem* part = findWhere(dialog, [&](QQuickItem* i) {
        return i->isVisible() && i->objectName() == QLatin1String(name);
      });
      ASSERT_NE(part, nullptr) << name;
      EXPECT_TRUE(inside(dialogRect, sceneRect(part)))
          << name << " " << describe(sceneRect(part)) << " outside " << describe(dialogRect);
    }
  }
  // "Annuleren" stands left of "Printen", as in the program's other dialogs.
  QQuickItem* cancel = findWhere(popupOf(printers), [](QQuickItem* i) { return i->objectName() == "cancelButton"; });
  QQuickItem* print = findWhere(popupOf(printers), [](QQuickItem* i) { return i->objectName() == "printButton"; });
  ASSERT_TRUE(cancel && print);
  EXPECT_LT(sceneRect(cancel).x(), sceneRect(print).x());
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, sceneRect(cancel).center().toPoint());
  EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("printerBox")) == nullptr; })) << "Annuleren left it open";
}

// A short title shows whole where there is room.
class ShortTitle : public LayoutWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShortTitle, IsNotCutOff) {
  const QString title = QString::fromLatin1(GetParam());
  // The file name differs from the title, so the label can only match by showing the title from
  // the document's information.
  open(QStringLiteral("document.pdf"), 1360, 3, title);
  if (HasFatalFailure()) return;
  for (const int width : {1360, 900}) {
    SCOPED_TRACE(width);
    resize(width);
    QQuickItem* label = shown(QStringLiteral("documentTitle"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), title);
    // A Text keeps its full string in text even when it is drawn with an ellipsis, so the
    // comparison above cannot see a cut. The truncated property can.
    EXPECT_FALSE(label->property("truncated").toBool())
        << "drawn " << label->width() << " wide of " << label->implicitWidth();
  }
}

// Makes two cases of the test, one for each title.
INSTANTIATE_TEST_SUITE_P(Titles, ShortTitle, ::testing::Values("scan", "untitled"));

// The search panel's summary ("… · nog aan het zoeken") and its list toggle
// side by side while the search runs and after.
TEST_F(LayoutWindow, TheSearchSummaryStaysBesideTheListToggle) {
  // With 400 pages the search should run long enough for its summary to be caught while hits are
  // still coming in.
  open(QStringLiteral("handleiding.pdf"), 900, 400);
  if (HasFatalFailure()) return;
  QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
  QQuickItem* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = shown(QStringLiteral("search-field"))) != nullptr; }, 5000));
  QObject* search = state_->property("search").value<QObject*>();
  ASSERT_NE(search, nullptr);
  QMetaObject::invokeMethod(search, "setQuery", Q_ARG(QString, QStringLiteral("zoeken")), Q_ARG(bool, true));
  int overlaps = 0;
  bool sawSearching = false;
  QString worst;
  // The wait doubles as a sampler: each time the condition is evaluated it also compares the
  // summary with the toggle as they stand at that moment. Its result is not used; the expectations
  // below judge what was gathered.
  spinUntil(
      [&] {
        QQuickItem* summary = shown(QStringLiteral("search-summary"));
        QQuickItem* toggle = shown(QStringLiteral("search-list-toggle"));
        if (summary && toggle) {
          // Records that the summary was looked at during the search with hits already counted.
          // Without it, zero overlaps could simply mean that the search ended before the first
          // look.
          if (search->property("searching").toBool() && search->property("count").toInt() > 0) sawSearching = true;
          if (inkRect(summary).intersects(sceneRect(toggle))) {
            ++overlaps;
            worst = summary->property("text").toString();
            shoot(QStringLiteral("search-summary"));
          }
        }
        // Asking for a hit as well keeps the wait from ending before the search has begun, when
        // searching is still false.
        return !search->property("searching").toBool() && search->property("count").toInt() > 0;
      },
      30000);
  EXPECT_EQ(overlaps, 0) << "\"" << worst.toStdString() << "\" runs into \"Lijst verbergen\"";
  EXPECT_GT(search->property("count").toInt(), 0);
  EXPECT_TRUE(sawSearching) << "the search ended before its summary could be seen";
}

// The current hit brought into view lies below the search panel with its
// list of hits, not under it.
TEST_F(LayoutWindow, TheCurrentHitComesIntoViewBelowTheSearchPanel) {
  open(QStringLiteral("handleiding.pdf"), 900, 30);
  if (HasFatalFailure()) return;
  QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
  QObject* search = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (search = state_->property("search").value<QObject*>()) != nullptr; }, 5000));
  QMetaObject::invokeMethod(search, "setQuery", Q_ARG(QString, QStringLiteral("zoeken")), Q_ARG(bool, true));
  // One hit on each of the 30 pages.
  ASSERT_TRUE(spinUntil([&] { return !search->property("searching").toBool() && search->property("count").toInt() == 30; },
                        30000));
  ASSERT_NE(shown(QStringLiteral("search-results")), nullptr) << "the list of hits is not shown";
  // The list has grown to its full height (as the user sees it before choosing).
  QQuickItem* results = shown(QStringLiteral("search-results"));
  // The panel covers more of the page as its list grows. Choosing a hit earlier would test against
  // a smaller panel than the one the user has to see past.
  ASSERT_TRUE(spinUntil([&] { return results->height() >= 300; }, 10000)) << results->height();
  QTest::qWait(300);
  // Goes up in the list twice and then back, so that the view has to move in both directions.
  for (const int index : {12, 20, 4}) {
    SCOPED_TRACE(index);
    QMetaObject::invokeMethod(search, "select", Q_ARG(int, index));
    QTest::qWait(900);  // the glide
    QQuickItem* hit = shown(QStringLiteral("currentHit"));
    ASSERT_NE(hit, nullptr);
    QQuickItem* panel = shown(QStringLiteral("searchPanel"));
    ASSERT_NE(panel, nullptr);
    shoot(QStringLiteral("search-hit-%1").arg(index));
    EXPECT_FALSE(sceneRect(hit).intersects(sceneRect(panel)))
        << "the hit " << describe(sceneRect(hit)) << " lies under the panel " << describe(sceneRect(panel));
    // A hit scrolled out of the window would not touch the panel either, so the check above needs
    // this one beside it.
    EXPECT_TRUE(inside(windowRect(), sceneRect(hit))) << describe(sceneRect(hit));
  }
}

// A resolved thread's card shows its date whole beside a long name.
TEST_F(LayoutWindow, AResolvedCommentCardShowsItsDateWhole) {
  const QString author = QStringLiteral("Annemarie van den Berg-Hoogendoorn");
  const QString path = home_.filePath(QStringLiteral("opmerkingen.pdf"));
  {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q Q\n"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    // The note and its reply are indirect objects, so that the reply's /IRT and the page's /Annots
    // point to the same note.
    QPDFObjectHandle note = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /M (D:20250101120000Z)"
        " /Contents (Klopt dit?) >>"));
    note.replaceKey("/T", QPDFObjectHandle::newUnicodeString(author.toStdString()));
    // The second annotation is a reply that carries only a state: Completed in the Review model,
    // tied to the note through /IRT below. It is what makes the thread count as resolved, which
    // the test asserts before it looks at the card.
    QPDFObjectHandle done = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (folvane-st:1:Completed:n1) /T (Cees) /M (D:20250102120000Z)"
        " /State (Completed) /StateModel (Review) >>"));
    done.replaceKey("/IRT", note);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(note);
    annots.appendItem(done);
    page.replaceKey("/Annots", annots);
    QPDFWriter writer(pdf, path.toLocal8Bit().constData());
    writer.write();
  }
  ProgramViewerTest::open(path, 1360);
  if (HasFatalFailure()) return;
  QTest::keyClick(window_, Qt::Key_O);
  QVariantMap card;
  ASSERT_TRUE(spinUntil(
      [&] {
        QQuickItem* panel = shown(QStringLiteral("commentPanel"));
        if (!panel) return false;
        // Each row is a map whose root holds the thread's first comment. The row is found by its
        // author, and a row without a root yields an empty value and does not match. The map is
        // copied into card, so it can still be read after the model changes.
        for (const QVariant& row : panel->property("model").value<QObject*>()->property("rows").toList())
          if (row.toMap().value(QStringLiteral("root")).toMap().value(QStringLiteral("author")) == author)
            card = row.toMap();
        return !card.isEmpty();
      },
      30000))
      << "the thread is not in the panel";
  ASSERT_TRUE(card.value(QStringLiteral("resolved")).toBool());
  // The date is taken as the model gives it, so the test does not depend on how dates are written.
  const QString date = card.value(QStringLiteral("root")).toMap().value(QStringLiteral("date")).toString();
  ASSERT_FALSE(date.isEmpty());
  for (const int width : {1360, 900}) {
    SCOPED_TRACE(width);
    resize(width);
    // Found again by its key after each resize, not kept from the width before.
    QQuickItem* cardItem = shown(QStringLiteral("commentCard-") + card.value(QStringLiteral("key")).toString());
    ASSERT_NE(cardItem, nullptr);
    shoot(QStringLiteral("resolved-card-%1").arg(width));
    QList<QQuickItem*> dated;
    // The date may share one text with other words, so containing it is enough.
    collect(cardItem,
            [&](QQuickItem* i) { return i->inherits("QQuickText") && i->property("text").toString().contains(date); },
            dated);
    ASSERT_FALSE(dated.isEmpty()) << "no text with the date " << date.toStdString();
    for (QQuickItem* text : dated)
      EXPECT_FALSE(text->property("truncated").toBool())
          << "\"" << text->property("text").toString().toStdString() << "\" is cut off";
  }
}

}  // namespace
}  // namespace folvane::test

int main(int argc, char** argv) { return folvane::test::runEachCaseAlone(argc, argv); }
