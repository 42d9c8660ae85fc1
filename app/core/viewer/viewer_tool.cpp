/*
 * Holds the tools' texts in one table and decides which tools may be used. Two independent checks
 * are joined in toolAllowedFor: the account's permission, by way of toolPermission, and the
 * document's lock, in toolBlockedBy. Lock and permission check come from the caller, so the rules
 * keep no state of their own; accountPermissionCheck supplies the check that asks the account
 * service.
 */
#include "core/viewer/viewer_tool.h"

#include "core/account/kestrow_auth.h"

namespace folvane::app {

namespace {

struct ToolTexts {
  const char* name;
  const char* label;
  const char* key;
  const char* compact;
};

const ToolTexts& texts(ViewerTool tool) {
  static const ToolTexts table[] = {
      {"read", "Lezen", "V", "Lezen"},          {"sign", "Ondertekenen", "S", "Tekenen"},
      {"image", "Afbeelding", "I", "Beeld"},    {"text", "Tekst", "T", "Tekst"},
      {"check", "Aanvinken", "K", "Vinkje"},    {"redact", "Zwart maken", "Z", "Zwart"},
      {"comment", "Opmerking", "O", "Notitie"},
  };
  // The enum's value is the row number, so rows must follow the order of ViewerTool: text is 3 and
  // finds the fourth row. A new tool needs its row at the same position.
  return table[static_cast<int>(tool)];
}

}  // namespace

QString toolName(ViewerTool tool) { return QString::fromLatin1(texts(tool).name); }

// The match is exact and case-sensitive: "sign" is found, "Sign" gives none.
std::optional<ViewerTool> toolFromName(const QString& name) {
  for (ViewerTool tool : kAllTools) {
    if (toolName(tool) == name) return tool;
  }
  return std::nullopt;
}

QString toolLabel(ViewerTool tool) { return QString::fromUtf8(texts(tool).label); }
QString toolKey(ViewerTool tool) { return QString::fromLatin1(texts(tool).key); }
QString toolCompactLabel(ViewerTool tool) { return QString::fromUtf8(texts(tool).compact); }
QString toolTooltip(ViewerTool tool) { return toolLabel(tool) + QStringLiteral(" (") + toolKey(tool) + QStringLiteral(")"); }

std::optional<Permission> toolPermission(ViewerTool tool) {
  if (tool == ViewerTool::sign) return Permission::placeSignature;
  if (tool == ViewerTool::comment) return Permission::comment;
  return std::nullopt;
}

PermissionCheck accountPermissionCheck() {
  // The account is asked on each call, so a stored check follows later changes of the account.
  return [](Permission permission) { return KestrowAuth::instance().can(permission); };
}

bool toolAllowed(ViewerTool tool, const PermissionCheck& can) {
  const auto permission = toolPermission(tool);
  // An empty check refuses the tools that need a permission: sign is then refused, while read
  // stays allowed.
  return !permission || (can && can(*permission));
}

bool toolBlockedBy(ViewerTool tool, PdfLock lock) {
  switch (lock) {
    case PdfLock::none:
      return false;
    case PdfLock::signOnly:
      return tool != ViewerTool::read && tool != ViewerTool::sign;
    case PdfLock::sealed:
      return tool != ViewerTool::read;
  }
  // Reached only for a lock value outside the enum, which is treated as strictly as sealed.
  return tool != ViewerTool::read;
}

bool toolAllowedFor(ViewerTool tool, PdfLock lock, const PermissionCheck& can) {
  return toolAllowed(tool, can) && !toolBlockedBy(tool, lock);
}

QList<ViewerTool> toolsVisibleFor(PdfLock lock, const PermissionCheck& can) {
  QList<ViewerTool> tools;
  for (ViewerTool tool : kAllTools) {
    if (toolAllowedFor(tool, lock, can)) tools.append(tool);
  }
  return tools;
}

QString lockedMessage(PdfLock lock) {
  if (lock == PdfLock::signOnly) {
    return QStringLiteral("Dit document is vergrendeld: je kunt alleen nog een handtekening zetten.");
  }
  // Every lock but signOnly gets this text, none included, so ask for a message only once a lock
  // has refused.
  return QStringLiteral("Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.");
}

QString plainError(const QString& error) {
  for (const char* prefix : {"Exception: ", "Bad state: ", "PDF-fout: "}) {
    const QString p = QString::fromLatin1(prefix);
    // Returns at the first match, so one prefix goes at most: "Exception: Bad state: x" becomes
    // "Bad state: x".
    if (error.startsWith(p)) return error.mid(p.size());
  }
  return error;
}

}  // namespace folvane::app
