#pragma once
// The shown items of a program window, found by name in its item tree
// (popups included: they lie in the window's overlay), a click on one, and
// typing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/qt_app.h"

namespace folvane::test {

inline QQuickItem* shownIn(QQuickItem* item, const QString& name) {
  if (!item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = shownIn(child, name)) return found;
  }
  return nullptr;
}

inline QQuickItem* shownItem(QQuickWindow* window, const char* name) {
  return shownIn(window->contentItem(), QString::fromUtf8(name));
}

// The `text` of a shown item; empty when it is not shown.
inline QString shownText(QQuickWindow* window, const char* name) {
  QQuickItem* item = shownItem(window, name);
  return item ? item->property("text").toString() : QString();
}

// Waits until the item has stood still in the window for `quietMs`: its
// place and size in the window unchanged (a bar that slides in, a zoom
// that fits the page anew). False when it still moves after `timeoutMs`.
inline bool waitUntilSteady(QQuickItem* item, int timeoutMs, int quietMs = 250) {
  if (!item) return false;
  const auto place = [item] { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
  QRectF last = place();
  QElapsedTimer still;
  still.start();
  return spinUntil(
      [&] {
        const QRectF now = place();
        if (now != last) {
          last = now;
          still.restart();
        }
        return still.elapsed() >= quietMs;
      },
      timeoutMs);
}

inline void clickCentre(QQuickWindow* window, QQuickItem* target) {
  ASSERT_NE(target, nullptr);
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Types each character of `text` as a key carrying it.
inline void typeAsKeys(QWindow* window, const QString& text) {
  for (const QChar c : text) {
    const QChar upper = c.toUpper();
    const auto key = c == u' '                           ? Qt::Key_Space
                     : (upper >= u'A' && upper <= u'Z') ? Qt::Key(Qt::Key_A + (upper.unicode() - u'A'))
                                                        : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
  }
}

}  // namespace folvane::test
