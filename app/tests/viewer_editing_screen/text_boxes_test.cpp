// The text tool (T) on the program's screen: a box made by a click, typed
// into, styled with Ctrl+B while the thumbnail key stays untouched, ended,
// reopened by a double click, cancelled and kept; input-method composing.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "core/edit_session/edit_session.h"
#include "viewer_editing_screen/editing_screen.h"

namespace folvane::test {
namespace {

class TextBoxScreen : public EditingScreen {
 protected:
  QQuickItem* field() const { return item(QStringLiteral("placementTextField")); }
  bool typing() const { return field() && field()->hasActiveFocus(); }
  // A new box made by a click with the text tool; typing starts in it.
  QString newBox(double fx, double fy) {
    if (tool() != "text") key(Qt::Key_T);
    EXPECT_TRUE(spinUntil([&] { return tool() == "text"; }));
    wait(450);  // clear of the click that ended the last typing
    const QStringList before = ids();
    click(at(fx, fy));
    EXPECT_TRUE(spinUntil([&] { return typing(); })) << "typing did not start";
    for (const QString& id : ids()) {
      if (!before.contains(id)) return id;
    }
    return QString();
  }
  QString text(const QString& id) const { return describe(id).value("text").toString(); }
  QList<bool> bold(const QString& id) const {
    QList<bool> out;
    for (const QVariant& v : describe(id).value("bold").toList()) out.append(v.toBool());
    return out;
  }
  // The font the editor draws character `index` in.
  QFont drawnFont(int index) const {
    auto* doc = field()->property("textDocument").value<QQuickTextDocument*>();
    const QTextBlock block = doc->textDocument()->findBlock(index);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      const int at = index - block.position();
      if (at >= range.start && at < range.start + range.length) return range.format.font();
    }
    return QFont();
  }
  void compose(const QString& preedit, const QString& commit) {
    QList<QInputMethodEvent::Attribute> attributes;
    attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, preedit.size(), 1));
    QInputMethodEvent pre(preedit, attributes);
    QCoreApplication::sendEvent(field(), &pre);
    wait(20);
    QInputMethodEvent done(QString(), {});
    done.setCommitString(commit);
    QCoreApplication::sendEvent(field(), &done);
    wait(20);
  }
};

TEST_F(TextBoxScreen, TypedStyledEndedReopenedAndCancelled) {
  const QString id = newBox(0.3, 0.36);
  ASSERT_FALSE(id.isEmpty());
  type("Hallo");  // "o" is the comment tool's key: the field takes it
  EXPECT_EQ(text(id), "Hallo");
  EXPECT_EQ(tool(), "text");

  // "al" selected, Ctrl+B: bold in the box's runs and in the editor at once;
  // the thumbnail column stays.
  key(Qt::Key_Home);
  key(Qt::Key_Right);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(field()->property("selectedText").toString(), "al");
  key(Qt::Key_B, Qt::ControlModifier);
  const QList<bool> alBold{false, true, true, false, false};
  EXPECT_TRUE(spinUntil([&] { return bold(id) == alBold; })) << "Ctrl+B did not make \"al\" bold";
  // The editor draws "al" in the bold face, the rest as before.
  EXPECT_NE(drawnFont(1), drawnFont(0));
  EXPECT_EQ(drawnFont(2), drawnFont(1));
  EXPECT_EQ(drawnFont(3), drawnFont(0));
  EXPECT_TRUE(state_->property("showThumbs").toBool());
  EXPECT_NE(item("thumbnailColumn"), nullptr);

  // Ctrl+Enter ends typing: the box is drawn again.
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return field() == nullptr; }));
  QQuickItem* box = item("placement-" + id);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(pending(), 1);

  // A double click reopens it with everything selected; X replaces it,
  // Escape brings Hallo back and ends typing.
  wait(450);
  const QPoint inside = box->mapToScene(QPointF(4, box->height() / 2)).toPoint();
  QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, inside);
  ASSERT_TRUE(spinUntil([&] { return typing(); })) << "the double click did not reopen the box";
  EXPECT_EQ(field()->property("selectedText").toString(), "Hallo");
  EXPECT_EQ(pending(), 1);  // the double click made no new box
  type("X");
  EXPECT_EQ(text(id), "X");
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return field() == nullptr; }));
  EXPECT_EQ(text(id), "Hallo");

  // A new box keeps what was typed on Escape.
  const QString second = newBox(0.3, 0.44);
  ASSERT_FALSE(second.isEmpty());
  type("abc");
  key(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return field() == nullptr; }));
  EXPECT_EQ(text(second), "abc");
  EXPECT_EQ(pending(), 2);
}

TEST_F(TextBoxScreen, ComposedTextInsideABoldRunIsBoldAndACancelledOneChangesNothing) {
  const QString id = newBox(0.3, 0.36);
  ASSERT_FALSE(id.isEmpty());
  type("ab");
  key(Qt::Key_Home);
  key(Qt::Key_End, Qt::ShiftModifier);
  key(Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return bold(id) == QList<bool>{true, true}; }));
  key(Qt::Key_Home);
  key(Qt::Key_Right);  // between a and b, inside the bold run

  compose(QStringLiteral("e"), QStringLiteral("é"));
  EXPECT_EQ(text(id), QStringLiteral("aéb"));
  EXPECT_EQ(bold(id), (QList<bool>{true, true, true}));
  EXPECT_EQ(drawnFont(1), drawnFont(0));  // one bold run

  // A pre-edit that is cancelled (committed empty) leaves text and runs.
  compose(QStringLiteral("u"), QString());
  EXPECT_EQ(text(id), QStringLiteral("aéb"));
  EXPECT_EQ(bold(id), (QList<bool>{true, true, true}));
  EXPECT_EQ(field()->property("text").toString(), QStringLiteral("aéb"));
}

// Ctrl+B with nothing selected styles what is typed next. A key moves the
// field's selection before its text property follows: the box must not take
// the field's old text back then (that dropped the waiting style).
TEST_F(TextBoxScreen, CtrlBWithNothingSelectedMakesTheLettersTypedNextBold) {
  const QString id = newBox(0.3, 0.36);
  ASSERT_FALSE(id.isEmpty());
  type("ab");
  key(Qt::Key_B, Qt::ControlModifier);
  wait(50);
  ASSERT_EQ(bold(id), (QList<bool>{false, false})) << "Ctrl+B without a selection restyled the text";

  type("cd");
  EXPECT_EQ(text(id), "abcd");
  EXPECT_EQ(bold(id), (QList<bool>{false, false, true, true}));
  EXPECT_TRUE(drawnFont(2) != drawnFont(1) && drawnFont(3) == drawnFont(2)) << "the editor does not draw cd bold";
}

// The page's text is 16 pt: once the viewer has shown its first frame, new
// text takes that size without the text tool ever being chosen (the
// default is 12 pt).
TEST_F(TextBoxScreen, PastedTextTakesTheDocumentsTextSize) {
  EXPECT_EQ(tool(), "read");
  // The session is made by the QML module's copy of the code.
  ASSERT_TRUE(session_->inherits("folvane::app::EditSession"));
  const auto* session = static_cast<const app::EditSession*>(session_);
  ASSERT_TRUE(spinUntil([&] { return std::abs(session->newTextSize() - 16) < 0.5; }, 20000))
      << "new text stayed at " << session->newTextSize() << " pt";
  QGuiApplication::clipboard()->setText(QStringLiteral("Geplakte tekst"));
  key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return pending() == 1; })) << "Ctrl+V made no text box";
  const QString id = ids().first();
  EXPECT_EQ(text(id), "Geplakte tekst");
  EXPECT_NEAR(describe(id).value("size").toDouble(), 16, 0.5);
  EXPECT_EQ(tool(), "read");
}

}  // namespace
}  // namespace folvane::test
