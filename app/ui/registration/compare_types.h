/*
 * Registers the comparison with QML, without singletons and so without create functions. QML
 * declares the dialog state, the pages state and the highlight painter itself, while a
 * PdfComparison and a file picker reach it only from C++.
 */
#pragma once
// The comparison's C++ types as QML sees them in `Folvane`.
#include <QtQml/qqmlregistration.h>

#include "core/compare/compare_dialog_state.h"
#include "core/compare/comparison_highlight_painter.h"
#include "core/compare/comparison_pages_state.h"
#include "core/compare/pdf_comparison.h"
#include "core/merge/file_picker.h"

namespace folvane::app::qml {

struct CompareDialogStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CompareDialogState)
  QML_NAMED_ELEMENT(CompareDialogState)
};

struct PdfComparisonType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PdfComparison)
  QML_NAMED_ELEMENT(PdfComparison)
  QML_UNCREATABLE("Een vergelijking komt uit de vergelijkingsdialoog.")
};

struct ComparisonPagesStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ComparisonPagesState)
  QML_NAMED_ELEMENT(ComparisonPagesState)
};

struct ComparisonHighlightPainterType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ComparisonHighlightPainter)
  QML_NAMED_ELEMENT(ComparisonHighlightPainter)
};

// Registered although QML can't make one, so that a property of this type on a dialog can be
// resolved by name in QML.
struct QmlFilePickerType {
  Q_GADGET
  QML_FOREIGN(folvane::app::QmlFilePicker)
  QML_NAMED_ELEMENT(QmlFilePicker)
  QML_UNCREATABLE("Een dialoog heeft zijn eigen bestandskiezer.")
};

}  // namespace folvane::app::qml
