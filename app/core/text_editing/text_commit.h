// The viewer's commit of an in-place text edit: the edit through the
// session; when the block's font lacks letters, the whole font from this
// computer or else a font from the missing-font dialog, and the edit again
// with it; a floating notice says what was used or why it failed.
#pragma once

#include <QFuture>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "bridge/records.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"
#include "core/fonts/font_service.h"

class QQuickItem;

namespace folvane::app {

struct TextCommitServices {
  std::function<QFuture<std::optional<FoundFont>>(const QString& family, const QString& baseFont, bool bold,
                                                  bool italic)>
      find;
  std::function<QFuture<std::optional<PdfFallbackFont>>(const MissingFontException&)> askFont;
  std::function<void(const QString&)> notice;
  std::function<void()> refreshSearch;
  // Whether the viewer is still shown.
  std::function<bool()> viewerShown;
  // Whether a font file was downloaded (it lies in the user font folder);
  // without it every chosen file counts as downloaded.
  std::function<bool(const QString& path)> isDownloaded;

  // The font service and the missing-font dialog over `context`.
  static TextCommitServices standard(QQuickItem* context, std::function<void(const QString&)> notice,
                                     std::function<void()> refreshSearch);
};

// Completes when the edit is written or has failed (the failure was shown;
// the future then fails as well, so the editor stays open).
QFuture<void> commitTextEdit(EditSession* session, int page, const PdfTextBlock& block, const QString& text,
                             TextCommitServices services);

}  // namespace folvane::app
