// Qt's own save dialog in the program's window, used as a user does: the
// file name typed into its name field and its accept button clicked.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/qt_app.h"

namespace folvane::test {

inline QQuickItem* findNamed(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findNamed(child, name)) return found;
  }
  return nullptr;
}

// The open dialog's file name field, once it shows.
inline QQuickItem* saveNameField(QQuickWindow* window, int timeoutMs = 10000) {
  QQuickItem* field = nullptr;
  spinUntil(
      [&] {
        field = findNamed(window->contentItem(), QStringLiteral("fileNameTextField"));
        return field && field->isVisible() && field->window() && field->width() > 0;
      },
      timeoutMs);
  return field && field->isVisible() ? field : nullptr;
}

inline QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The dialog's accept button: the button of its button box that is not the
// cancel button (its text depends on the mode and the language).
inline QQuickItem* acceptButton(QQuickItem* field) {
  QQuickItem* dialog = field;
  while (dialog && !dialog->inherits("QQuickPopupItem")) dialog = dialog->parentItem();
  if (!dialog) return nullptr;
  QList<QQuickItem*> todo{dialog};
  while (!todo.isEmpty()) {
    QQuickItem* item = todo.takeFirst();
    if (item->inherits("QQuickDialogButtonBox")) {
      for (QQuickItem* button : item->findChildren<QQuickItem*>()) {
        if (!button->inherits("QQuickAbstractButton") || !button->isVisible()) continue;
        const QString text = button->property("text").toString();
        if (text.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) != 0 &&
            text.compare(QStringLiteral("Annuleren"), Qt::CaseInsensitive) != 0)
          return button;
      }
    }
    todo.append(item->childItems());
  }
  return nullptr;
}

// Replaces the text of the name field by `text`, typed with the keyboard.
inline void typeSaveName(QQuickWindow* window, QQuickItem* field, const QString& text) {
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(field));
  QTest::qWait(50);
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_Backspace);
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  QTest::qWait(50);
}

}  // namespace folvane::test
