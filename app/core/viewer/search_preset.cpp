/*
 * Folds a selection's white space before measuring it, so 150 raw characters that fold to 90 still
 * pass.
 */
#include "core/viewer/search_preset.h"

namespace folvane::app {

std::optional<QString> searchPreset(const QString& selectedText) {
  const QString folded = selectedText.simplified();
  if (folded.isEmpty() || folded.size() > 100) return std::nullopt;
  return folded;
}

}  // namespace folvane::app
