// The program's file chooser in its window (where the desktop brings none),
// used as a user does: the file name typed into its name field, rows of its
// list clicked, its accept button clicked or Enter pressed.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/qt_app.h"
#include "support/shown_items.h"

namespace folvane::test {

inline QQuickItem* findNamed(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findNamed(child, name)) return found;
  }
  return nullptr;
}

// The chooser's file name field, once it shows.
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

// The row of the shown chooser's list that names `name`, once it is listed.
inline QQuickItem* chooserRow(QQuickWindow* window, const QString& name, int timeoutMs = 10000) {
  QQuickItem* row = nullptr;
  spinUntil(
      [&] {
        QQuickItem* list = shownIn(window->contentItem(), QStringLiteral("fileDialogListView"));
        if (!list) return false;
        for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
          if (item->isVisible() && item->property("fileName").toString() == name) row = item;
        }
        return row != nullptr;
      },
      timeoutMs);
  return row;
}

// The shown chooser's list of rows.
inline QQuickItem* chooserList(QQuickWindow* window) {
  return shownIn(window->contentItem(), QStringLiteral("fileDialogListView"));
}

// A double click on the row that names `folder`: the chooser shows it.
inline bool openChooserFolder(QQuickWindow* window, const QString& folder) {
  QQuickItem* row = chooserRow(window, folder);
  if (!row) return false;
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
  return spinUntil([&] {
    QQuickItem* path = shownIn(window->contentItem(), QStringLiteral("fileChooserFolder"));
    return path && path->property("text").toString().endsWith(QLatin1Char('/') + folder);
  });
}

// The question before a file is replaced, once it shows: its text.
inline QString replaceQuestionText(QQuickWindow* window, int timeoutMs = 5000) {
  QQuickItem* text = nullptr;
  spinUntil([&] { return (text = shownIn(window->contentItem(), QStringLiteral("replaceText"))) != nullptr; },
            timeoutMs);
  return text ? text->property("text").toString() : QString();
}

// Clicks the replace question's button named `name` ("replaceButton" or
// "replaceKeepButton") and waits until the question has gone.
inline bool answerReplaceQuestion(QQuickWindow* window, const char* name) {
  QQuickItem* button = shownIn(window->contentItem(), QString::fromLatin1(name));
  if (!button) return false;
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(button));
  return spinUntil([&] { return shownIn(window->contentItem(), QStringLiteral("replaceText")) == nullptr; });
}

}  // namespace folvane::test
