// The layers over the pages and the panels beside them in the running
// program, on the real core: searching with Ctrl+F highlights the hit,
// redaction marks are drawn and removed, a comment placed with the comment
// tool shows in the side panel, and text opens in the editor on a double click
// with the read tool (a single click leaves it alone) and on a single click
// with the text tool.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

constexpr int kPages = 4;

// A4 pages, each with "Pagina n" in large letters near the top.
void writePdf(const QString& path) {
  QStringList lines;
  for (int i = 0; i < kPages; ++i) lines << QStringLiteral("Pagina %1").arg(i + 1);
  writeTextPdf(path, lines);
}

QQuickItem* findIn(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
  if (match(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, match)) return found;
  }
  return nullptr;
}

class ViewerLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    const QString path = home_.filePath("document.pdf");
    writePdf(path);
    engine_ = std::make_unique<QQmlEngine>();
    QString error;
    window_ = openProgramWindow(*engine_, home_, {path}, 1360, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return image(0) && image(0)->property("hasImage").toBool(); }, 30000))
        << "the first page was not drawn";
    QQuickItem* viewer = item("viewer");
    ASSERT_NE(viewer, nullptr);
    state_ = viewer->property("viewerState").value<QObject*>();
    session_ = state_->property("session").value<QObject*>();
    spinUntil([] { return false; }, 350);  // the viewer's fade-in
  }

  void TearDown() override {
    delete window_.data();
    engine_.reset();
  }

  QQuickItem* item(const QString& name) const {
    return window_ ? findIn(window_->contentItem(), [&](QQuickItem* i) { return i->objectName() == name; })
                   : nullptr;
  }
  QQuickItem* itemStartingWith(const QString& prefix) const {
    return window_ ? findIn(window_->contentItem(),
                            [&](QQuickItem* i) { return i->objectName().startsWith(prefix) && i->isVisible(); })
                   : nullptr;
  }
  QQuickItem* image(int page) const { return item(QStringLiteral("pageImage-%1").arg(page)); }
  // A point of a page (fractions of its width and height) in the window.
  QPoint onPage(int page, double fx, double fy) const {
    QQuickItem* tile = image(page);
    return tile->mapToScene(QPointF(fx * tile->width(), fy * tile->height())).toPoint();
  }
  static QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window_, k, mods); }
  QString tool() const { return state_->property("tool").toString(); }
  // Runs a button's click as a tap would.
  static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

  QTemporaryDir home_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QObject* state_ = nullptr;
  QObject* session_ = nullptr;
};

TEST_F(ViewerLayers, ControlFSearchesTheDocumentAndHighlightsTheHit) {
  key(Qt::Key_F, Qt::ControlModifier);
  QQuickItem* panel = item("searchPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(spinUntil([&] { return panel->isVisible(); }, 2000));
  QQuickItem* field = item("search-field");
  ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }, 2000));
  for (const char c : std::string("pagina 3")) QTest::keyClick(window_, c);
  QObject* search = state_->property("search").value<QObject*>();
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(spinUntil(
      [&] { return search->property("count").toInt() == 1 && !search->property("searching").toBool(); }, 20000));
  EXPECT_EQ(search->property("current").toInt(), 0);
  EXPECT_EQ(item("search-status")->property("text").toString(), "1 van 1");
  // The view went to the hit's page, where its highlight lies over the words.
  QObject* canvas = state_->property("canvas").value<QObject*>();
  ASSERT_TRUE(spinUntil([&] { return canvas->property("currentPage").toInt() == 2; }, 5000));
  QQuickItem* highlights = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (highlights = item("searchHighlights-2")) != nullptr; }, 5000));
  ASSERT_TRUE(spinUntil([&] { return !highlights->childItems().isEmpty(); }, 5000));
  QQuickItem* box = nullptr;
  for (QQuickItem* child : highlights->childItems()) {
    if (child->width() > 0) box = child;
  }
  ASSERT_NE(box, nullptr);
  const double pageWidth = highlights->width(), pageHeight = highlights->height();
  EXPECT_GT(box->x(), 0.05 * pageWidth);
  EXPECT_LT(box->x(), 0.15 * pageWidth);
  EXPECT_LT(box->y(), 160.0 / 842 * pageHeight);
  EXPECT_GT(box->y() + box->height(), 140.0 / 842 * pageHeight);

  // Escape in the field closes the panel; the highlights go with the query.
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return !panel->isVisible(); }, 2000));
  EXPECT_EQ(search->property("count").toInt(), 0);
}

TEST_F(ViewerLayers, ARedactionMarkIsDrawnSelectedAndRemovedWithDelete) {
  key(Qt::Key_Z);
  ASSERT_TRUE(spinUntil([&] { return tool() == "redact"; }, 5000));
  ASSERT_TRUE(spinUntil([&] { return item("redact-gestures") && item("redact-gestures")->isVisible(); }, 2000));
  const QPoint from = onPage(0, 0.1, 0.3), to = onPage(0, 0.5, 0.4);
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 8; ++i) QTest::mouseMove(window_, from + (to - from) * i / 8, 5);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_TRUE(spinUntil([&] { return session_->property("redactionCount").toInt() == 1; }, 2000));
  QQuickItem* mark = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (mark = itemStartingWith("mark-")) != nullptr; }, 2000));
  // The mark lies where it was drawn (once its entry animation ended).
  spinUntil([] { return false; }, 300);
  const QPoint centre = centreOf(mark);
  EXPECT_NEAR(centre.x(), (from.x() + to.x()) / 2, 3);
  EXPECT_NEAR(centre.y(), (from.y() + to.y()) / 2, 3);

  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_TRUE(spinUntil([&] { return !session_->property("selectedRedactionId").toString().isEmpty(); }, 2000));
  key(Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return session_->property("redactionCount").toInt() == 0; }, 2000));
  EXPECT_TRUE(spinUntil([&] { return itemStartingWith("mark-") == nullptr; }, 2000));
}

TEST_F(ViewerLayers, ACommentPlacedWithTheCommentToolShowsInThePanel) {
  EXPECT_EQ(item("commentPanel"), nullptr);
  key(Qt::Key_O);
  ASSERT_TRUE(spinUntil([&] { return tool() == "comment"; }, 5000));
  QQuickItem* panel = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (panel = item("commentPanel")) && panel->width() == 340; }, 3000));
  ASSERT_TRUE(spinUntil([&] { return item("commentEmptyState") && item("commentEmptyState")->isVisible(); }, 5000));

  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, onPage(0, 0.6, 0.5));
  // The first comment asks for the writer's name.
  QQuickItem* name = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (name = item("nameField")) && name->isVisible(); }, 5000));
  name->setProperty("text", QStringLiteral("Cees"));
  click(item("nameSave"));
  QQuickItem* text = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (text = item("commentText")) && text->isVisible(); }, 5000));
  text->setProperty("text", QStringLiteral("Klopt dit bedrag?"));
  click(item("commentSave"));

  QQuickItem* card = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (card = itemStartingWith("commentCard-")) != nullptr; }, 10000));
  EXPECT_NE(findIn(card, [](QQuickItem* i) { return i->property("text").toString() == "Klopt dit bedrag?"; }),
            nullptr);
  EXPECT_NE(findIn(card, [](QQuickItem* i) { return i->property("text").toString().contains("Cees"); }), nullptr);
  // Its marker sits on the page where it was placed.
  EXPECT_NE(itemStartingWith("commentLayer-0"), nullptr);

  // Closing the panel goes back to the read tool and the panel slides away.
  click(item("commentPanelClose"));
  ASSERT_TRUE(spinUntil([&] { return tool() == "read"; }, 2000));
  EXPECT_TRUE(spinUntil([&] { return item("commentPanel") == nullptr; }, 3000));
}

TEST_F(ViewerLayers, ADoubleClickOnTextOpensTheTextEditor) {
  ASSERT_EQ(tool(), "read");
  QQuickItem* hotspot = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (hotspot = itemStartingWith("textHotspot")) != nullptr; }, 20000));
  EXPECT_EQ(item("textInlineEditor"), nullptr);
  // With the read tool a single click leaves the text alone.
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(hotspot));
  spinUntil([] { return false; }, 700);
  EXPECT_EQ(item("textInlineEditor"), nullptr) << "a single click with the read tool opened the editor";
  QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(hotspot));
  QQuickItem* editor = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (editor = item("textInlineEditor")) && editor->isVisible(); }, 5000));
  QQuickItem* field = item("inlineTextField");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->property("text").toString().startsWith("Pagina")) << field->property("text").toString().toStdString();
  // Escape ends the edit without a change.
  ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }, 2000));
  key(Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return item("textInlineEditor") == nullptr; }, 2000));
  EXPECT_FALSE(session_->property("dirty").toBool());
}

TEST_F(ViewerLayers, ASingleClickOnTextOpensTheEditorWithTheTextTool) {
  key(Qt::Key_T);
  ASSERT_TRUE(spinUntil([&] { return tool() == "text"; }, 2000));
  QQuickItem* hotspot = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (hotspot = itemStartingWith("textHotspot")) != nullptr; }, 20000));
  EXPECT_EQ(item("textInlineEditor"), nullptr);
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(hotspot));
  QQuickItem* editor = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (editor = item("textInlineEditor")) && editor->isVisible(); }, 5000));
  QQuickItem* field = item("inlineTextField");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->property("text").toString().startsWith("Pagina")) << field->property("text").toString().toStdString();
  ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }, 2000));
  key(Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return item("textInlineEditor") == nullptr; }, 2000));
  EXPECT_FALSE(session_->property("dirty").toBool());
}

// The editor's keys and its style bar, with the text tool. AltGr arrives as
// Ctrl+Alt with its letter from such keyboards: it types; Ctrl+B makes bold.
// A click on the style bar keeps an editor open (a style change turns the
// block into a text box with its own editor); one beside the text ends it.
class ViewerTextEditor : public ViewerLayers {
 protected:
  QQuickItem* openEditor() {
    key(Qt::Key_T);
    if (!spinUntil([&] { return tool() == "text"; }, 2000)) return nullptr;
    QQuickItem* hotspot = nullptr;
    if (!spinUntil([&] { return (hotspot = itemStartingWith("textHotspot")) != nullptr; }, 20000)) return nullptr;
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(hotspot));
    QQuickItem* field = nullptr;
    if (!spinUntil([&] { return (field = item("inlineTextField")) && field->hasActiveFocus(); }, 5000)) return nullptr;
    return field;
  }
  QQuickItem* boldButton() const { return itemStartingWith("boldButton"); }
  bool bold() const { return boldButton()->property("active").toBool(); }
  bool thumbs() const { return state_->property("showThumbs").toBool(); }
  // A style change turns the block edited in place into a text box that
  // replaces it; typing goes on in that box's own editor.
  QQuickItem* textField() const {
    if (item("textInlineEditor")) return item("inlineTextField");
    return itemStartingWith("placementTextField");
  }
  bool editorOpen() const { return textField() != nullptr; }
};

TEST_F(ViewerTextEditor, AltGrWithBTypesAndCtrlBMakesBold) {
  QQuickItem* field = openEditor();
  ASSERT_NE(field, nullptr);
  ASSERT_NE(boldButton(), nullptr) << "no style bar with the text tool";
  const bool boldBefore = bold(), thumbsBefore = thumbs();

  // The whole text is selected when the editor opens: the letter replaces it.
  QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_B, QStringLiteral("”"), Qt::ControlModifier | Qt::AltModifier);
  spinUntil([] { return false; }, 300);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("”"));
  EXPECT_EQ(bold(), boldBefore);
  EXPECT_EQ(thumbs(), thumbsBefore) << "AltGr+B reached the thumbnail key";
  EXPECT_TRUE(editorOpen());

  key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return bold() != boldBefore; }, 3000)) << "Ctrl+B did not make the text bold";
  ASSERT_TRUE(editorOpen());
  field = textField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("”"));
  EXPECT_EQ(thumbs(), thumbsBefore) << "Ctrl+B also reached the thumbnail key";
  EXPECT_TRUE(editorOpen());

  // AltGr types in the text box's editor too.
  QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_E, QStringLiteral("€"), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(spinUntil([&] { return field->property("text").toString() == QStringLiteral("”€"); }, 2000))
      << field->property("text").toString().toStdString();

  key(Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] { return !editorOpen(); }, 2000));
  EXPECT_TRUE(session_->property("dirty").toBool()) << "the restyled text was dropped";
}

TEST_F(ViewerTextEditor, AClickOnTheStyleBarKeepsTheEditorAndOneBesideTheTextEndsIt) {
  QQuickItem* field = openEditor();
  ASSERT_NE(field, nullptr);
  QQuickItem* button = boldButton();
  ASSERT_NE(button, nullptr);
  const bool boldBefore = bold();
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(button));
  EXPECT_TRUE(spinUntil([&] { return bold() != boldBefore; }, 3000)) << "the bar's bold button did nothing";
  spinUntil([] { return false; }, 300);
  EXPECT_TRUE(editorOpen()) << "a click on the style bar ended the editor";
  QQuickItem* boxEditor = itemStartingWith("edit_");
  ASSERT_NE(boxEditor, nullptr) << "the restyled text has no editor of its own";
  const QString boxEditorName = boxEditor->objectName();

  // With the text tool a click on an empty spot starts a new text there;
  // the restyled text's editor ends either way.
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, onPage(0, 0.6, 0.7));
  EXPECT_TRUE(spinUntil([&] { return item(boxEditorName) == nullptr; }, 3000))
      << "a click beside the text kept its editor";
}

}  // namespace
}  // namespace folvane::test
