#include "core/shell/opened_document.h"

namespace folvane::app {

OpenedDocument::OpenedDocument(Parts parts) : _parts(std::move(parts)) {}

// A document that nobody closed is released with its last holder.
OpenedDocument::~OpenedDocument() {
  if (!_closed && _parts.close) _parts.close();
}

void OpenedDocument::close() {
  if (_closed) return;
  _closed = true;
  if (_parts.close) _parts.close();
  emit closedChanged();
}

}  // namespace folvane::app
