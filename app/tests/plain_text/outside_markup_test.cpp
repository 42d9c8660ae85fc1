// The program's own ways of showing a value, fed markup that loads an image
// from a listener on 127.0.0.1: a dialog's title (ThemedDialog and the flow
// questions), a plain label, a button, a menu item and a chip with a
// PlainButtonText, a PlainToolTip. Each shows the characters as they are and
// nothing connects; a label left to read markup does connect, which shows
// that the listener would see the fetch.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <memory>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

// The text items under `item` (popups included) that hold `text`.
void collect(QObject* object, const QString& text, QList<QObject*>& found) {
  if (object->metaObject()->indexOfProperty("textFormat") >= 0 && object->property("text").toString() == text) {
    found << object;
  }
  for (QObject* child : object->children()) collect(child, text, found);
  if (auto* item = qobject_cast<QQuickItem*>(object)) {
    for (QQuickItem* child : item->childItems()) {
      if (child->parent() != object) collect(child, text, found);
    }
  }
}

TEST(OutsideMarkup, EveryWayOfShowingAValueShowsItsCharacters) {
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  int connections = 0;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    ++connections;
    delete listener.nextPendingConnection();
  });
  const QString markup = QStringLiteral("<img src='http://127.0.0.1:%1/x.png'>").arg(listener.serverPort());

  const struct {
    const char* what;
    const char* qml;  // shows `outside`
    bool fetches;
  } cases[] = {
      {"a plain label", "Label { text: outside; textFormat: Text.PlainText }", false},
      {"a dialog's title", "ThemedDialog { title: outside; visible: true }", false},
      {"a flow question", "FlowQuestionDialog { title: outside; message: outside; visible: true\n"
                          "  choices: [{ text: outside, value: 1 }] }",
       false},
      {"a button", "Button { text: outside; contentItem: PlainButtonText {} }", false},
      {"a chip", "Button { flat: true; highlighted: true; text: outside; contentItem: PlainButtonText {} }", false},
      {"a menu item", "Menu { visible: true; MenuItem { text: outside; contentItem: PlainButtonText {} } }", false},
      {"a tooltip", "Item { width: 40; height: 40; PlainToolTip { visible: true; text: outside } }", false},
      // Last, so that its fetch cannot be counted for another case.
      {"a label that reads markup (the listener's check)", "Label { text: outside }", true},
  };
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
                                 "ApplicationWindow { width: 600; height: 400; visible: true\n"
                                 "  required property string outside\n") +
                          c.qml + "\n}\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> window(component.createWithInitialProperties({{QStringLiteral("outside"), markup}}));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    connections = 0;
    spinUntil([&] { return connections > 0; }, 1500);
    EXPECT_EQ(connections > 0, c.fetches);
    if (c.fetches) continue;
    QList<QObject*> shown;
    collect(window.get(), markup, shown);
    EXPECT_FALSE(shown.isEmpty()) << "nothing shows the characters";
    for (QObject* text : shown) {
      EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText)
          << text->metaObject()->className() << " " << text->objectName().toStdString() << " in "
          << (text->parent() ? text->parent()->metaObject()->className() : "nothing") << " visible "
          << text->property("visible").toBool();
    }
  }
}

}  // namespace
}  // namespace folvane::test
