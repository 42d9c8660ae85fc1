/*
 * Writes a text edit and, when the session reports a missing font, repeats the same edit with a
 * replacement. The replacement is a font found on the computer if it has all the characters,
 * otherwise the user's pick from the dialog. Before the second attempt a font file that cannot be
 * read is swapped for a standard face. The search is refreshed after either successful attempt,
 * while notices and the dialog depend on the viewer still being there; failures are reported and
 * thrown on.
 */
#include "core/text_editing/text_commit.h"

#include <QQuickItem>

#include "core/async/async_task.h"
#include "core/async/failure_text.h"
#include "core/fonts/font_file_check.h"
#include "core/text_editing/missing_font_dialog_state.h"

namespace folvane::app {

// The item is held through a QPointer because these calls can run long after it was deleted;
// viewerShown then turns false and commitTask stops asking and notifying.
TextCommitServices TextCommitServices::standard(QQuickItem* context, std::function<void(const QString&)> notice,
                                                std::function<void()> refreshSearch) {
  QPointer<QQuickItem> guard(context);
  return {
      .find = [](const QString& family, const QString& baseFont, bool bold,
                 bool italic) { return FontService::instance().find(family, baseFont, bold, italic); },
      .askFont = [guard](const MissingFontException& missing) { return showMissingFontDialog(guard, missing); },
      .notice = std::move(notice),
      .refreshSearch = std::move(refreshSearch),
      .viewerShown = [guard] { return !guard.isNull(); },
      .isDownloaded = [](const QString& path) { return FontService::instance().isDownloaded(path); },
  };
}

namespace {

// What the notice after a replacement says: the face used, and where it
// came from.
QString replacementNotice(const PdfFallbackFont& fallback, const TextCommitServices& s) {
  if (!fallback.fontFile) {
    return QStringLiteral("Standaardletter ") + TextFont::standard(fromWire(fallback.builtin).value_or(QString())).family +
           QStringLiteral(" gebruikt");
  }
  const QString file = fromWire(*fallback.fontFile);
  QString face = fonts::faceNames(file).family;
  if (face.isEmpty()) face = QStringLiteral("Lettertype");
  // Without an isDownloaded call the file is described as downloaded.
  return !s.isDownloaded || s.isDownloaded(file) ? face + QStringLiteral(" gedownload en in de PDF ingesloten")
                                                 : face + QStringLiteral(" van je pc gebruikt en in de PDF ingesloten");
}

// A font file that cannot be read (changed or damaged since it was found)
// is not used: the standard face of the block's kind takes its place.
std::optional<QString> refuseUnreadable(PdfFallbackFont& fallback, const MissingFontException& missing) {
  // Changes the fallback in place and returns the text explaining why; a result of nothing means
  // the fallback was left as it was.
  if (!fallback.fontFile) return std::nullopt;
  const QString file = fromWire(*fallback.fontFile);
  if (fonts::isUsableFontFile(file)) return std::nullopt;
  fallback.fontFile.reset();
  fallback.builtin = (missing.builtin().isEmpty() ? FontService::builtinFor(missing.family()) : missing.builtin())
                         .toStdString();
  return fonts::unreadableFontText(file);
}

// The block, text and services are taken by value, so they live in the coroutine across its waits;
// the lambdas below refer to that copy of the services.
Async<void> commitTask(EditSession* session, int page, PdfTextBlock block, QString text, TextCommitServices s) {
  const auto shown = [&s] { return !s.viewerShown || s.viewerShown(); };
  const auto refresh = [&s] {
    if (s.refreshSearch) s.refreshSearch();
  };
  const auto fail = [&](const std::exception_ptr& failure) {
    if (shown() && s.notice) s.notice(QStringLiteral("Tekst wijzigen mislukt: ") + failureText(failure));
  };
  // The exception is copied out because co_await is not allowed inside a catch handler, and the
  // replacement steps below have to wait.
  std::optional<MissingFontException> missing;
  try {
    co_await session->editText(page, block, text);
    refresh();
    co_return;
  } catch (const MissingFontException& e) {
    missing = e;
  } catch (...) {
    fail(std::current_exception());
    throw;
  }
  try {
    std::optional<PdfFallbackFont> fallback;
    QString notice;
    std::optional<FoundFont> found =
        co_await s.find(missing->family(), missing->baseFont(), missing->bold(), missing->italic());
    // The viewer may have closed during the search; the edit is then given up without a notice.
    if (!shown()) co_return;
    // The font of this computer stands in for the block's only when it has
    // every character; else the dialog offers one that has. One that cannot
    // be read is refused below.
    if (found && fonts::isUsableFontFile(found->path) && !fonts::coversText(found->path, text)) found.reset();
    if (found) {
      PdfFallbackFont font;
      font.fontFile = found->path.toStdString();
      font.bold = missing->bold();
      font.italic = missing->italic();
      fallback = font;
      notice = found->family + QStringLiteral(" van je pc gebruikt en in de PDF ingesloten");
    } else {
      fallback = co_await s.askFont(*missing);
      // A cancelled dialog ends the task quietly: nothing was written, so there is neither a
      // notice nor a search refresh.
      if (!fallback || !shown()) co_return;
      notice = replacementNotice(*fallback, s);
    }
    if (const auto refused = refuseUnreadable(*fallback, *missing)) {
      // The notice is built anew after the swap: the fallback no longer has a font file, so
      // replacementNotice() now names the standard face.
      notice = *refused + QStringLiteral(". ") + replacementNotice(*fallback, s);
    }
    co_await session->editText(page, block, text, fallback);
    refresh();
    if (shown() && s.notice) s.notice(notice);
  } catch (...) {
    fail(std::current_exception());
    throw;
  }
}

}  // namespace

QFuture<void> commitTextEdit(EditSession* session, int page, const PdfTextBlock& block, const QString& text,
                             TextCommitServices services) {
  return commitTask(session, page, block, text, std::move(services));
}

}  // namespace folvane::app
