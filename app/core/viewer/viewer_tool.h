// The tools of the viewer, in toolbar order, and the rules that decide which
// of them a document's lock and the user's permissions allow. The viewer
// works in one tool at a time; read is where it starts and where Escape
// returns to.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "bridge/records.h"
#include "core/account/permission.h"

namespace folvane::app {

enum class ViewerTool { read, sign, image, text, check, redact, comment };

inline constexpr ViewerTool kAllTools[] = {ViewerTool::read,  ViewerTool::sign,   ViewerTool::image,  ViewerTool::text,
                                           ViewerTool::check, ViewerTool::redact, ViewerTool::comment};

// "read", "sign", ... (the enum's names), and back; none for an unknown name.
QString toolName(ViewerTool tool);
std::optional<ViewerTool> toolFromName(const QString& name);
// The toolbar's label ("Lezen"), the key letter ("V"), the narrow bar's
// label ("Tekenen") and the tooltip ("Lezen (V)").
QString toolLabel(ViewerTool tool);
QString toolKey(ViewerTool tool);
QString toolCompactLabel(ViewerTool tool);
QString toolTooltip(ViewerTool tool);
// The permission a tool asks, if any.
std::optional<Permission> toolPermission(ViewerTool tool);

// Answers whether the account may do what a permission guards.
using PermissionCheck = std::function<bool(Permission)>;
// The account service's answer (KestrowAuth::instance().can).
PermissionCheck accountPermissionCheck();

// The permission the tool asks is given (tools without one always are).
bool toolAllowed(ViewerTool tool, const PermissionCheck& can);
// Allowed, and the lock permits it: none every tool, signOnly read and sign,
// sealed only read.
bool toolAllowedFor(ViewerTool tool, PdfLock lock, const PermissionCheck& can);
// The tools in toolbar order for which toolAllowedFor holds.
QList<ViewerTool> toolsVisibleFor(PdfLock lock, const PermissionCheck& can);
// The document's own lock refuses the tool.
bool toolBlockedBy(ViewerTool tool, PdfLock lock);

// The message when the lock refuses and cannot be lifted.
QString lockedMessage(PdfLock lock);
// The error's text with one leading "Exception: ", "Bad state: " or
// "PDF-fout: " removed.
QString plainError(const QString& error);

}  // namespace folvane::app
