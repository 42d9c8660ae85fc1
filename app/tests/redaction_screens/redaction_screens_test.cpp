// The search panel, the redaction bar and the redaction dialogs offscreen in
// a window of the program's QML module: their texts, the query field's keys
// and the state the screens hand on. Without a document the search finds
// nothing, which is enough to drive the panel.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/redaction/redact_texts.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

// Walks depth first, so a parent's text comes before its children's. isVisible() is the effective
// state in Qt Quick: an item under a hidden parent is hidden too, so a closed panel adds no text
// even though its children are still visited.
void collectTexts(QQuickItem* item, QStringList& out) {
  const QVariant text = item->property("text");
  if (text.isValid() && !text.toString().isEmpty() && item->isVisible()) out << text.toString();
  for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

// Returns the first object with that name, or nullptr when there is none; root itself must not be
// null.
QObject* named(QObject* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QObject* o : root->findChildren<QObject*>()) {
    if (o->objectName() == name) return o;
  }
  // An item can be shown inside one item while another object owns it, and findChildren follows
  // ownership only. The visual children are therefore searched as well, each with its own owned
  // objects.
  if (auto* item = qobject_cast<QQuickItem*>(root)) {
    for (QQuickItem* child : item->childItems()) {
      if (QObject* found = named(child, name)) return found;
    }
  }
  return nullptr;
}

class RedactionScreens : public ::testing::Test {
 protected:
  // The body lands inside the ApplicationWindow, so a property it declares belongs to the window
  // and is read from window_.
  void load(const char* body) {
    engine_ = std::make_unique<QQmlEngine>();
    // The import path has to be set before setData, which compiles the text and resolves the
    // Folvane import.
    engine_->addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(engine_.get());
    component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
                                 "ApplicationWindow { width: 900; height: 700; visible: true\n") +
                          body + "\n}\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // create() hands ownership to the caller, so window_ takes it. A root that is not a window
    // casts to null and stops at the next check.
    window_.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window_, nullptr);
    window_->requestActivate();
    // The result is not checked: a window that is not exposed within two seconds does not fail the
    // load by itself.
    spinUntil([&] { return window_->isExposed(); }, 2000);
  }
  void TearDown() override {
    // The window goes first, since its QML objects still need the engine that created them.
    window_.reset();
    engine_.reset();
    settle();
  }
  QStringList texts() {
    QStringList out;
    collectTexts(window_->contentItem(), out);
    // Popups are drawn in the overlay, so dialog texts are looked for there too. A text reached by
    // both walks is listed twice, which does not matter to tests that only ask whether it is
    // present.
    if (QQuickItem* overlay = window_->property("overlay").value<QQuickItem*>()) collectTexts(overlay, out);
    return out;
  }
  QObject* find(const char* name) {
    QObject* found = named(window_.get(), QString::fromLatin1(name));
    return found ? found : named(window_->contentItem(), QString::fromLatin1(name));
  }

  // Members are destroyed in reverse order, so declared this way the window also goes before the
  // engine without TearDown.
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
};

TEST_F(RedactionScreens, SearchPanelKeysAndTexts) {
  load("property int closes: 0\n"
       "DocumentSearch { id: search; objectName: 'model' }\n"
       "SearchPanel { objectName: 'panel'; search: search; onClose: closes++ }");
  QObject* panel = find("panel");
  QObject* model = find("model");
  ASSERT_TRUE(panel && model);
  // A function written in QML without argument types takes QVariant. The call's own result is
  // ignored; the model's query shows whether it arrived.
  QMetaObject::invokeMethod(panel, "setQuery", Q_ARG(QVariant, QStringLiteral("Jansen")));
  EXPECT_EQ(model->property("query").toString(), QStringLiteral("Jansen"));
  ASSERT_TRUE(spinUntil([&] { return !model->property("searching").toBool(); }));
  EXPECT_TRUE(texts().contains(QStringLiteral("Geen resultaten"))) << texts().join('|').toStdString();
  QObject* status = find("search-status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->property("color").value<QColor>(), QColor(0xD0, 0x3A, 0x3A));

  QMetaObject::invokeMethod(panel, "focusField");
  auto* field = qobject_cast<QQuickItem*>(find("search-field"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasActiveFocus());
  QTest::keyClick(window_.get(), Qt::Key_A);  // replaces the selected text
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("a"));
  // Read directly after the key, because the flag drops again once the search has finished, as the
  // wait above relies on.
  EXPECT_TRUE(model->property("searching").toBool());  // waiting for the debounce
  QTest::keyClick(window_.get(), Qt::Key_F3, Qt::ShiftModifier);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  // A count of exactly 1 shows that Escape closes the panel even with a search pending, and that
  // Shift+F3 does not close it.
  EXPECT_EQ(window_->property("closes").toInt(), 1);
}

TEST_F(RedactionScreens, AResultRowShowsTheContextAsPlainText) {
  load("ListView { width: 380; height: 200; model: 1\n"
       "  delegate: SearchPanel.ResultRow { objectName: 'row'; selected: true\n"
       "    match: ({page: 2, before: 'zie <b>vet</b> ', match: 'Jansen', after: ' <img src=\"x\">'}) } }");
  QObject* row = find("row");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->property("height").toInt(), 52);
  const QStringList t = texts();
  for (const char* text : {"p. 3", "zie <b>vet</b> ", "Jansen", " <img src=\"x\">"}) {
    EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << text << " in " << t.join('|').toStdString();
  }
  // The text property holds the raw string whatever the format, so finding the tags above does not
  // prove they are drawn literally. With Qt's default automatic format, "<b>vet</b>" could be
  // drawn as bold; hence the check on the format of each item found holding a "<".
  for (QQuickItem* item : window_->contentItem()->findChildren<QQuickItem*>()) {
    const QVariant format = item->property("textFormat");
    if (format.isValid() && item->property("text").toString().contains(QLatin1Char('<'))) {
      EXPECT_EQ(format.toInt(), 0) << item->property("text").toString().toStdString();  // Text.PlainText
    }
  }
}

TEST_F(RedactionScreens, RedactBarWithoutMarks) {
  load("RedactBar { objectName: 'bar'; width: 800 }");
  const QStringList t = texts();
  EXPECT_TRUE(t.contains(QStringLiteral("Tekst zoeken…"))) << t.join('|').toStdString();
  EXPECT_TRUE(t.contains(
      QStringLiteral("Sleep over wat weg moet, of klik op tekst · bij opslaan wordt het definitief verwijderd")));
  // Hidden items are skipped by texts(), so this holds whether the button is absent or merely
  // invisible.
  EXPECT_FALSE(t.contains(QStringLiteral("Alles wissen")));
}

TEST_F(RedactionScreens, SearchAndMarkDialogTexts) {
  load("RedactSearchDialog { objectName: 'dialog' }");
  QObject* dialog = find("dialog");
  ASSERT_NE(dialog, nullptr);
  QMetaObject::invokeMethod(dialog, "show");
  // The texts are read only after opening, since those of a closed dialog are not visible and
  // would be missed.
  ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
  EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Tekst zoeken om zwart te maken"));
  const QStringList t = texts();
  for (const char* label : {"Zoek naar", "Alleen hele woorden", "Annuleren", "Zoeken"}) {
    EXPECT_TRUE(t.contains(QString::fromUtf8(label))) << label << " in " << t.join('|').toStdString();
  }
}

TEST_F(RedactionScreens, SaveConfirmationAnswers) {
  load("RedactSaveQuestion { id: question; objectName: 'question' }\n"
       "RedactSaveDialog { objectName: 'dialog'; question: question }");
  QObject* dialog = find("dialog");
  ASSERT_NE(dialog, nullptr);
  // The question as the save flow asks it (here straight through its signal).
  ASSERT_TRUE(QMetaObject::invokeMethod(find("question"), "asked",
                                        Q_ARG(QString, QStringLiteral("4 gebieden zwart maken?")), Q_ARG(bool, false),
                                        Q_ARG(QString, app::RedactTexts::confirmText(false))));
  ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
  const QStringList t = texts();
  EXPECT_TRUE(t.contains(QStringLiteral("4 gebieden zwart maken?"))) << t.join('|').toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("Opslaan als kopie…")));
  EXPECT_FALSE(t.contains(QStringLiteral("Origineel overschrijven")));  // save as: not offered
  // Only the opening words are compared, so the rest of the confirmation text can vary without
  // failing this case.
  EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith(QStringLiteral("De tekst, afbeeldingen")); }));
}

}  // namespace
}  // namespace folvane::test
