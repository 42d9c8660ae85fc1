#include "core/shortcuts/enter_presses_button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace folvane::app {

bool isButton(const QQuickItem* item) { return item && item->inherits("QQuickAbstractButton"); }

EnterPressesButton::EnterPressesButton(QObject* parent) : QObject(parent) {}

EnterPressesButton::~EnterPressesButton() {
  if (item_) item_->removeEventFilter(this);
}

void EnterPressesButton::setItem(QQuickItem* item) {
  if (item_ == item) return;
  if (item_) item_->removeEventFilter(this);
  item_ = item;
  // Keys a focused item leaves unhandled go on to its parents: the filter
  // on the dialog's item sees Enter after the focused button ignored it.
  if (item_) item_->installEventFilter(this);
  emit itemChanged();
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != item_ || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  QQuickWindow* window = item_->window();
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  if (!isButton(focused) || !focused->isEnabled() || !focused->isVisible() || !item_->isAncestorOf(focused)) {
    return false;
  }
  if (!key->isAutoRepeat()) {
    // The button's own keys: it shows the press and acts on the release.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(focused, &release);
  }
  key->accept();
  return true;
}

}  // namespace folvane::app
