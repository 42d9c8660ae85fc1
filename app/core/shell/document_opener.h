#pragma once
// How the running program opens documents and starts the core: the seams
// between the shell and the document session.
#include <QFuture>

#include "core/shell/open_flow.h"

namespace folvane::app {

// Opens a file through the core's engine.
DocumentOpener engineDocumentOpener();
// Loads and binds the core library.
QFuture<void> initCoreLibrary();
// Starts the engine thread and loads PDFium.
QFuture<void> startPdfEngine();

}  // namespace folvane::app
