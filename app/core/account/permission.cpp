/*
 * Maps the guarded actions to their directory role, their Dutch texts and whether they need an
 * account. The switches have no default, so the compiler can warn when a new enumerator lacks a
 * case.
 */
#include "core/account/permission.h"

namespace folvane::app {

std::optional<QString> permissionRole(Permission permission) {
  switch (permission) {
    case Permission::placeSignature: return QStringLiteral("Handtekening.Plaatsen");
    case Permission::sendForSigning: return QStringLiteral("Ondertekenen.Versturen");
    case Permission::comment: return std::nullopt;
  }
  return std::nullopt;
}

QString permissionLabel(Permission permission) {
  switch (permission) {
    case Permission::placeSignature: return QStringLiteral("handtekeningen te plaatsen");
    case Permission::sendForSigning: return QStringLiteral("documenten te laten ondertekenen");
    case Permission::comment: return QStringLiteral("opmerkingen te plaatsen");
  }
  return {};
}

// Separate from the role: placeSignature has one and is still open. A new enumerator counts as
// open until it is excluded here.
bool permissionOpen(Permission permission) { return permission != Permission::sendForSigning; }

QString permissionMenuLabel(Permission permission) {
  switch (permission) {
    case Permission::placeSignature: return QStringLiteral("Handtekeningen plaatsen");
    case Permission::sendForSigning: return QStringLiteral("Laten ondertekenen");
    case Permission::comment: return QStringLiteral("Opmerkingen plaatsen");
  }
  return {};
}

}  // namespace folvane::app
