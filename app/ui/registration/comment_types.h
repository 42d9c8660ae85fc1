/*
 * Registers the comment tools with QML. One process-wide CommentDialogs is shared by the engines
 * and is where a dialog model comes from; the layer and panel models are ordinary elements that
 * QML makes itself, one for each declaration.
 */
#pragma once
// The comment tools' C++ types as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/comments/comment_dialog_model.h"
#include "core/comments/comment_dialogs.h"
#include "core/comments/comment_layer_model.h"
#include "core/comments/comment_panel_model.h"
#include "qml_types.h"

namespace folvane::app::qml {

struct CommentDialogsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CommentDialogs)
  QML_NAMED_ELEMENT(CommentDialogs)
  QML_SINGLETON
 public:
  static CommentDialogs* create(QQmlEngine*, QJSEngine*) { return shared(CommentDialogs::instance()); }
};

struct CommentDialogModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CommentDialogModel)
  QML_NAMED_ELEMENT(CommentDialogModel)
  QML_UNCREATABLE("Het opmerkingenvenster komt van CommentDialogs.")
};

// Made by QML, so CommentLayerModel must keep a constructor that can be called without arguments.
struct CommentLayerModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CommentLayerModel)
  QML_NAMED_ELEMENT(CommentLayerModel)
};

struct CommentPanelModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CommentPanelModel)
  QML_NAMED_ELEMENT(CommentPanelModel)
};

}  // namespace folvane::app::qml
