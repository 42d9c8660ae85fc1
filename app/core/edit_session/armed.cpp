/*
 * Ties each mark kind to its built-in drawing and its Dutch names. The switches have no default,
 * so a compiler can warn when a new kind is not handled.
 */
#include "core/edit_session/armed.h"

namespace folvane::app {

const Signature& markSignature(MarkKind kind) {
  switch (kind) {
    case MarkKind::check:
      return builtinCheck();
    case MarkKind::cross:
      return builtinCross();
    case MarkKind::box:
    case MarkKind::field:
      break;
  }
  return builtinBox();
}

QString markKindLabel(MarkKind kind) {
  switch (kind) {
    case MarkKind::check:
      return QStringLiteral("Vinkje");
    case MarkKind::cross:
      return QStringLiteral("Kruis");
    case MarkKind::box:
      return QStringLiteral("Selectievakje");
    case MarkKind::field:
      break;
  }
  return QStringLiteral("Invoerveld");
}

QString markKindNoun(MarkKind kind) { return markKindLabel(kind).toLower(); }

// Matches by id, so a copy of the signature counts too; the box's id is not compared.
bool ArmedMark::isBuiltin(const Signature& signature) {
  return signature.id == builtinCheck().id || signature.id == builtinCross().id;
}

}  // namespace folvane::app
