// A test fixture with the program's window showing one document in its
// viewer: the window `width` wide, its first page drawn, the viewer's fade-in
// over; and ways to find the window's items.
#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/viewer_window.h"

namespace folvane::test {

// Searches depth first, parents before children, and may return the starting item itself. It walks
// the visual children, and the starting item must not be null.
inline QQuickItem* findWhere(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
  if (match(item)) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findWhere(child, match)) return found;
  return nullptr;
}

// For a rotated item this is the bounding box of its corners in the scene.
inline QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

// A test calls open() first, since the helpers below it use window_ and state_ without a null
// check. Members are destroyed in reverse order, so the window goes before its engine, and the
// settings folder goes last.
class ProgramViewerTest : public ::testing::Test {
 protected:
  // A failed ASSERT only leaves this method, so a test that must stop there has to check
  // HasFatalFailure().
  void open(const QString& path, int width) {
    ASSERT_TRUE(home_.isValid());
    QString error;
    window_ = openProgramWindow(engine_, home_, {path}, width, error);
    ASSERT_NE(window_, nullptr) << error.toStdString();
    // Ownership is taken before the error is checked, because a window that did not become active
    // is returned together with an error and must still be deleted.
    owned_.reset(window_.data());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("pageImage-0")) &&
                                       shown(QStringLiteral("pageImage-0"))->property("hasImage").toBool(); },
                          30000))
        << "the first page was not drawn";
    state_ = item(QStringLiteral("viewer"))->property("viewerState").value<QObject*>();
    ASSERT_NE(state_, nullptr);
    QTest::qWait(400);  // the viewer's fade-in
  }
  QQuickItem* item(const QString& name) const { return findIn(window_->contentItem(), name); }
  // An item also counts as hidden when one of its parents is, since isVisible() reports the
  // effective state.
  QQuickItem* shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible() ? found : nullptr;
  }
  // Read from the viewer's state at each call, so a test gets the current object and not one
  // remembered from open().
  QObject* session() const { return state_->property("session").value<QObject*>(); }
  QObject* flows() const { return state_->property("flows").value<QObject*>(); }

  QTemporaryDir home_;
  QQmlEngine engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<QQuickWindow> owned_;
  QObject* state_ = nullptr;
};

}  // namespace folvane::test
