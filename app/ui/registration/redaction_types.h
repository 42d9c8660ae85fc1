/*
 * Registers the document search and the redaction tools with QML. The search, the layer model, the
 * search state and the save question are elements that QML makes where it declares them. The two
 * singletons, SearchFieldKeys and RedactTexts, are new objects for each engine instead of shared
 * instances.
 */
#pragma once
// The document search and the redaction tools' C++ types as QML sees them in
// `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/document_search/document_search.h"
#include "core/document_search/search_field_keys.h"
#include "core/redaction/redact_layer_model.h"
#include "core/redaction/redact_save_question.h"
#include "core/redaction/redact_search_state.h"
#include "core/redaction/redact_texts.h"

namespace folvane::app::qml {

struct DocumentSearchType {
  Q_GADGET
  QML_FOREIGN(folvane::app::DocumentSearch)
  QML_NAMED_ELEMENT(DocumentSearch)
};

struct SearchFieldKeysType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SearchFieldKeys)
  QML_NAMED_ELEMENT(SearchFieldKeys)
  QML_SINGLETON
 public:
  // The new object has no ownership set, so it belongs to the engine, which deletes it; two
  // engines never share one.
  static SearchFieldKeys* create(QQmlEngine*, QJSEngine*) { return new SearchFieldKeys; }
};

struct RedactLayerModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::RedactLayerModel)
  QML_NAMED_ELEMENT(RedactLayerModel)
};

struct RedactSearchStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::RedactSearchState)
  QML_NAMED_ELEMENT(RedactSearchState)
};

struct RedactSaveQuestionType {
  Q_GADGET
  QML_FOREIGN(folvane::app::RedactSaveQuestion)
  QML_NAMED_ELEMENT(RedactSaveQuestion)
};

struct RedactTextsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::RedactTexts)
  QML_NAMED_ELEMENT(RedactTexts)
  QML_SINGLETON
 public:
  // Made once per engine, on first use, and owned by it, so state kept in it would not reach
  // another engine.
  static RedactTexts* create(QQmlEngine*, QJSEngine*) { return new RedactTexts; }
};

}  // namespace folvane::app::qml
