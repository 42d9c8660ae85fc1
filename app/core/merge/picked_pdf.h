// A picked PDF opened as the document tools open one: its file reached by
// the bytes of its name (local_file.h), or the bytes it came as.
#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/document/pdf_document.h"
#include "core/merge/file_picker.h"

namespace folvane::app {

QFuture<std::shared_ptr<PdfDocument>> openPickedPdf(const PickedFile& file, const std::optional<QString>& password);

}  // namespace folvane::app
