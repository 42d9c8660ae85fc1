// Finding the viewer's questions on a window and answering them as the user
// does: dialogs (popups) are looked up among the window's objects, their
// buttons among its items.
#pragma once

#include <QFile>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <string>

#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {

inline std::string shellQuoted(const QString& path) { return "'" + path.toStdString() + "'"; }

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

inline QQuickItem* findItem(QQuickWindow* window, const char* name) {
  return window ? findIn(window->contentItem(), QString::fromUtf8(name)) : nullptr;
}

// The first shown object on the window that `matches`.
template <class Match>
QObject* shownWhere(QQuickWindow* window, Match matches) {
  if (!window) return nullptr;
  for (QObject* root : {static_cast<QObject*>(window), static_cast<QObject*>(window->contentItem())}) {
    for (QObject* o : root->findChildren<QObject*>()) {
      if (matches(o) && o->property("visible").toBool()) return o;
    }
  }
  return nullptr;
}

inline QObject* shownObject(QQuickWindow* window, const char* name) {
  const QString wanted = QString::fromUtf8(name);
  return shownWhere(window, [&](QObject* o) { return o->objectName() == wanted; });
}

// A shown object of a QML type, e.g. "CompareDialog".
inline QObject* shownOfClass(QQuickWindow* window, const char* type) {
  const QByteArray prefix = QByteArray(type) + "_QMLTYPE_";
  return shownWhere(window, [&](QObject* o) { return QByteArray(o->metaObject()->className()).startsWith(prefix); });
}

// Clicks the shown button of a flow question whose text is `text`.
// Two questions can carry a button of the same text while one of them
// closes, and a question's buttons can show a moment after the question, so
// the shown one is looked for until it is there (at most 5 s).
inline bool clickChoice(QQuickWindow* window, const char* text) {
  if (!window) return false;
  const QString name = QStringLiteral("choice:") + QString::fromUtf8(text);
  QQuickItem* button = nullptr;
  spinUntil([&] { return (button = shownIn(window->contentItem(), name)) != nullptr; });
  return button && QMetaObject::invokeMethod(button, "clicked");
}

}  // namespace folvane::test
