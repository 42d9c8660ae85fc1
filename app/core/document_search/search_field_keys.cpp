/*
 * Turns a key press into a search step: Shift reverses Enter and F3, while the arrows and Escape
 * do the same with or without it.
 */
#include "core/document_search/search_field_keys.h"

namespace folvane::app {

SearchFieldKeys::Action SearchFieldKeys::actionFor(int key, int modifiers) {
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
      return shift ? Previous : Next;
    case Qt::Key_Down:
      return Next;
    case Qt::Key_Up:
      return Previous;
    case Qt::Key_Escape:
      return Close;
    default:
      return None;
  }
}

}  // namespace folvane::app
