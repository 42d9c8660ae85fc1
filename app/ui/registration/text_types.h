/*
 * Registers in-place text editing with QML. The layer and style bar models, the editor lines and
 * the press watcher are elements QML makes itself; the missing-font state belongs to an opened
 * window and comes from C++. None is a singleton, so the registration shares nothing between
 * engines.
 */
#pragma once
// In-place text editing's C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/text_editing/editor_lines.h"
#include "core/text_editing/missing_font_dialog_state.h"
#include "core/text_editing/outside_press.h"
#include "core/text_editing/text_layer_model.h"
#include "core/text_editing/text_style_bar_model.h"

namespace folvane::app::qml {

struct MissingFontDialogStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::MissingFontDialogState)
  QML_NAMED_ELEMENT(MissingFontDialogState)
  QML_UNCREATABLE("De staat hoort bij een geopend lettertypevenster.")
};

struct TextLayerModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::TextLayerModel)
  QML_NAMED_ELEMENT(TextLayerModel)
};

// Each declaration in QML makes a model of its own, so two style bars don't share one through this
// registration.
struct TextStyleBarModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::TextStyleBarModel)
  QML_NAMED_ELEMENT(TextStyleBarModel)
};

struct EditorLinesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::EditorLines)
  QML_NAMED_ELEMENT(EditorLines)
};

struct OutsidePressWatcherType {
  Q_GADGET
  QML_FOREIGN(folvane::app::OutsidePressWatcher)
  QML_NAMED_ELEMENT(OutsidePressWatcher)
};

}  // namespace folvane::app::qml
