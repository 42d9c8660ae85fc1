/*
 * Registers the viewer with QML around ViewerState, which QML creates. The canvas and thumbnail
 * models, the leave guard, the edit session, the flows and their dialogs belong to such a state,
 * so QML can't make them and has to get them from it. The navigator, the gesture area, the page
 * image and the placement types are elements QML declares itself. With no singletons here, two
 * viewers in one engine can each have their own state.
 */
#pragma once
// The viewer's C++ types as QML sees them in `Folvane`.
#include <QtQml/qqmlregistration.h>

#include "core/document/page_image_item.h"
#include "core/edit_session/edit_session.h"
#include "core/viewer/page_canvas_model.h"
#include "core/viewer/page_gesture_area.h"
#include "core/viewer/page_navigator_model.h"
#include "core/viewer/placement_content.h"
#include "core/viewer/placement_layer_model.h"
#include "core/viewer/text_placement_editor_model.h"
#include "core/viewer/thumbnail_column_model.h"
#include "core/viewer/viewer_leave_guard.h"
#include "core/viewer/qml_flow_dialogs.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app::qml {

struct ViewerStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ViewerState)
  QML_NAMED_ELEMENT(ViewerState)
};

// A canvas model made in QML would stand apart from any ViewerState; QML_UNCREATABLE turns that
// into an error with this message.
struct PageCanvasModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PageCanvasModel)
  QML_NAMED_ELEMENT(PageCanvasModel)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

struct ThumbnailColumnModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ThumbnailColumnModel)
  QML_NAMED_ELEMENT(ThumbnailColumnModel)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

struct ViewerLeaveGuardType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ViewerLeaveGuard)
  QML_NAMED_ELEMENT(ViewerLeaveGuard)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

struct EditSessionType {
  Q_GADGET
  QML_FOREIGN(folvane::app::EditSession)
  QML_NAMED_ELEMENT(EditSession)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

struct ViewerFlowsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ViewerFlows)
  QML_NAMED_ELEMENT(ViewerFlows)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

// The C++ class is QmlFlowDialogs, but QML must use the name ViewerFlowDialogs.
struct QmlFlowDialogsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::QmlFlowDialogs)
  QML_NAMED_ELEMENT(ViewerFlowDialogs)
  QML_UNCREATABLE("Die hoort bij een ViewerState.")
};

struct PageNavigatorModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PageNavigatorModel)
  QML_NAMED_ELEMENT(PageNavigatorModel)
};

struct PageGestureAreaType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PageGestureArea)
  QML_NAMED_ELEMENT(PageGestureArea)
};

// PageImageItem in C++, PageImage in QML: changing the element name breaks the QML that uses it
// while the C++ still compiles.
struct PageImageType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PageImageItem)
  QML_NAMED_ELEMENT(PageImage)
};

struct PlacementContentType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PlacementContentItem)
  QML_NAMED_ELEMENT(PlacementContent)
};

struct PlacementLayerModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PlacementLayerModel)
  QML_NAMED_ELEMENT(PlacementLayerModel)
};

struct TextPlacementEditorModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::TextPlacementEditorModel)
  QML_NAMED_ELEMENT(TextPlacementEditorModel)
};

}  // namespace folvane::app::qml
