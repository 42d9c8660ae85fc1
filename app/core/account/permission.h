#pragma once
// The three guarded actions. Two are open to everyone; sending for signing
// needs a signed-in account with the matching directory role, verified
// within the last 7 days.
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace folvane::app {

namespace permission_enum {
Q_NAMESPACE
enum class Permission { placeSignature, sendForSigning, comment };
Q_ENUM_NS(Permission)
}  // namespace permission_enum
using permission_enum::Permission;

inline constexpr std::array<Permission, 3> kAllPermissions = {Permission::placeSignature, Permission::sendForSigning,
                                                             Permission::comment};

// The directory app role that grants it, compared exactly; none for comments.
std::optional<QString> permissionRole(Permission permission);
// The Dutch verb phrase that completes the sign-in dialog's sentences.
QString permissionLabel(Permission permission);
// Allowed without an account.
bool permissionOpen(Permission permission);
// The row text of the account menu.
QString permissionMenuLabel(Permission permission);

}  // namespace folvane::app
