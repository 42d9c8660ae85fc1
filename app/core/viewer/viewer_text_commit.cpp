// The two callbacks the viewer hands to the editing layers: committing an
// in-place text edit (with a substitute font when the block's font lacks
// glyphs) and opening a comment's thread.
#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

QFuture<void> ViewerFlows::commitText(int page, const PdfTextBlock& block, const QString& text) {
  return commitTextTask(page, block, text);
}

Async<void> ViewerFlows::commitTextTask(int page, PdfTextBlock block, QString text) {
  EditSession* s = session();
  if (!s || disposed()) co_return;
  const QString failed = QStringLiteral("Tekst wijzigen mislukt: ");
  std::optional<MissingFontException> missing;
  try {
    co_await s->editText(page, block, text);
    if (services_.refreshSearch) services_.refreshSearch();
    co_return;
  } catch (const MissingFontException& e) {
    missing = e;
  } catch (...) {
    toast(failed + failureText(std::current_exception()));
    co_return;
  }
  std::optional<FoundFont> found;
  if (services_.findFont) {
    QFuture<std::optional<FoundFont>> lookup =
        services_.findFont(missing->baseFont(), missing->family(), missing->bold(), missing->italic());
    found = co_await lookup;
  }
  if (disposed()) co_return;
  std::optional<PdfFallbackFont> font;
  if (found) {
    PdfFallbackFont fallback;
    fallback.fontFile = found->path.toStdString();
    fallback.bold = missing->bold();
    fallback.italic = missing->italic();
    font = fallback;
  } else if (dialogs_.missingFont) {
    font = co_await dialogs_.missingFont(*missing);
  }
  if (!font || disposed()) co_return;
  try {
    co_await session()->editText(page, block, text, font);
    if (services_.refreshSearch) services_.refreshSearch();
    if (found) {
      toast(found->family + QStringLiteral(" van je pc gebruikt en in de PDF ingesloten"));
    } else if (font->fontFile) {
      toast(QStringLiteral("Lettertype gedownload en in de PDF ingesloten"));
    } else {
      toast(QStringLiteral("Standaardletter gebruikt"));
    }
  } catch (...) {
    toast(failed + failureText(std::current_exception()));
  }
}

void ViewerFlows::showThread(const QString& commentKey) {
  EditSession* s = session();
  if (!s || disposed()) return;
  if (viewer_->tool() != ViewerTool::comment) {
    s->disarm();
    stopEdits();
    viewer_->setTool(ViewerTool::comment);
  }
  s->selectComment(commentKey);
}

}  // namespace folvane::app
