/*
 * Finds font files for family names and PDF text items, makes them drawable, and fetches missing
 * ones from the web. Every index lookup runs through findTask, which first waits for the user
 * folder to be registered, because folder_ stays empty until then and decides a file's origin. A
 * match then goes through loadForDisplay, which turns its path into the "folvane:" name that the
 * drawing code resolves. Downloads write into the same folder and must rescan the index before
 * looking up the result. Public calls take references and pass them to private coroutines, which
 * hold copies across suspensions.
 */
#include "core/fonts/font_service.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

#include "bridge/api/text.h"
#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/fonts/font_file_check.h"
#include "core/fonts/font_names.h"
#include "core/fonts/loaded_faces.h"
#include "core/fonts/web_font_client.h"
#include "core/settings/private_folder.h"

namespace folvane::app {

FontService::Core FontService::Core::bridge() {
  return {
      .findFont = [](const QString& name, const QString& family, bool bold,
                     bool italic) { return api::pdfFindFont(name, family, bold, italic); },
      .rescan = [] { return api::pdfFontsRescan(); },
      .setUserDir = [](const QString& folder) { return api::pdfFontsSetUserDir(folder); },
  };
}

FontService& FontService::instance() {
  // Never deleted, so the service outlives the static objects destroyed at exit.
  static FontService* service = new FontService(
      Core::bridge(),
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fonts")));
  return *service;
}

// Only notes the folder; nothing is created or registered until dir() runs.
FontService::FontService(Core core, QString folder, QObject* parent)
    : QObject(parent), core_(std::move(core)), wantedFolder_(std::move(folder)) {}

FontService::~FontService() = default;

QString FontService::builtinFor(const QString& name) { return fonts::builtinFor(name); }
QString FontService::builtinFor(const PdfTextItem& item) {
  return fonts::builtinForFont(fromWire(item.family), fromWire(item.baseFont), {item.serif, item.fixedPitch});
}
QString FontService::norm(const QString& name) { return fonts::norm(name); }
std::optional<QString> FontService::substituteFor(const QString& family) { return fonts::substituteFor(family); }

// A failed registration is not remembered: folder_ stays empty and the next call tries again.
QFuture<QString> FontService::dir() {
  if (!folder_.isEmpty()) return readyFuture(QString(folder_));
  return dirTask();
}

// Reads wantedFolder_, since folder_ is still empty at start-up; neither the core nor dir() is
// needed here.
void FontService::loadOwnFaces() const { fonts::loadFolderFaces(wantedFolder_); }

Async<QString> FontService::dirTask() {
  const QString folder = wantedFolder_;
  // The folder must exist before the core is told of it, and folder_ is set last, so a failure in
  // either step leaves the service unregistered.
  if (!private_folder::make(folder)) throw UserError(QStringLiteral("lettertypemap kon niet worden gemaakt: ") + folder);
  co_await core_.setUserDir(folder);
  folder_ = folder;
  co_return folder;
}

QFuture<std::optional<FoundFont>> FontService::find(const QString& family, const QString& name, bool bold,
                                                    bool italic) {
  return findTask(family, name, bold, italic);
}

Async<std::optional<FoundFont>> FontService::findTask(QString family, QString name, bool bold, bool italic) {
  // Awaited for its effect: downloaded files are in the index's reach and isDownloaded can answer
  // below. If it fails, the lookup fails with it.
  co_await dir();
  // The core takes the name before the family, the reverse of find's own order.
  const std::optional<PdfFontMatch> match = co_await core_.findFont(name, family, bold, italic);
  if (!match) co_return std::nullopt;
  FoundFont found;
  found.path = fromWire(match->path);
  found.family = fromWire(match->family);
  found.origin = isDownloaded(found.path) ? FontOrigin::downloaded : FontOrigin::device;
  co_return found;
}

// The comparison is exact: "Times" gives the standard face at once without a file, while "times"
// goes to the index.
QFuture<std::optional<TextFont>> FontService::textFont(const QString& family, bool bold, bool italic) {
  if (family == QStringLiteral("Helvetica")) return readyFuture(std::optional<TextFont>(TextFont::helvetica()));
  for (const fonts::StandardFace& face : fonts::standardFaces()) {
    if (family == QLatin1String(face.family)) {
      return readyFuture(std::optional<TextFont>(TextFont::standard(QString::fromLatin1(face.builtin))));
    }
  }
  return textFontTask(family, bold, italic);
}

Async<std::optional<TextFont>> FontService::textFontTask(QString family, bool bold, bool italic) {
  const std::optional<FoundFont> found = co_await find(family, QString(), bold, italic);
  if (!found) co_return std::nullopt;
  TextFont font;
  // Keeps the family that was asked for; the file and display name belong to the match, whose own
  // family may differ.
  font.family = family;
  font.displayFamily = co_await loadForDisplay(*found);
  font.file = found->path;
  co_return font;
}

QFuture<QString> FontService::loadForDisplay(const FoundFont& found) {
  const QString name = fonts::kFilePrefix + found.path;
  // Decided once per file (fonts::loadFaceFile): a file that cannot be
  // read is refused each time it is asked for.
  if (!fonts::loadFaceFile(found.path)) return refusedWith<QString>(UserError(fonts::unreadableFontText(found.path)));
  return readyFuture(QString(name));
}

QFuture<TextFont> FontService::documentFont(const PdfTextItem& item) { return documentFontTask(item); }

// A failed lookup or load does not fail this task, since text already in the document needs some
// font: it falls back to the standard face of its kind.
Async<TextFont> FontService::documentFontTask(PdfTextItem item) {
  const QString baseFont = fromWire(item.baseFont);
  const QString family = fromWire(item.family);
  TextFont font;
  font.docFontKey = fromWire(item.fontKey);
  if (const auto standard = fonts::standardFaceNamed(baseFont, item.embedded)) {
    // The assignment replaces the whole font, including the key set above, so the key is set
    // again.
    font = TextFont::standard(*standard);
    font.docFontKey = fromWire(item.fontKey);
    co_return font;
  }
  const QString builtin = builtinFor(item);
  std::optional<FoundFont> found;
  try {
    found = co_await find(family, baseFont, item.bold, item.italic);
  } catch (...) {
    qDebug().noquote() << QStringLiteral("lettertype zoeken mislukt: ") + failureText(std::current_exception());
  }
  font.displayFamily = TextFont::standard(builtin).displayFamily;
  if (found) {
    try {
      font.displayFamily = co_await loadForDisplay(*found);
    } catch (...) {
      // The standard face stays.
    }
    // Set even when loading failed: the screen then shows the standard face while the file still
    // names the match.
    font.file = found->path;
  }
  font.family = family;
  if (builtin != QStringLiteral("helvetica")) font.builtin = builtin;
  co_return font;
}

// A new client is made for each call, with the settings current at that moment.
bool FontService::webFontsSetUp() { return fonts::WebFontClient().configured(); }

QFuture<bool> FontService::availableOnGoogle(const QString& family) { return availableTask(family); }

Async<bool> FontService::availableTask(QString family) {
  // Only the regular style is asked for; a failed request gives an empty list and so counts as not
  // offered.
  const QStringList sources = co_await cssUrls(family, false, false);
  co_return !sources.isEmpty();
}

QFuture<QStringList> FontService::cssUrls(const QString& family, bool bold, bool italic,
                                          fonts::WebFontClient* client) {
  return cssTask(family, bold, italic, client);
}

Async<QStringList> FontService::cssTask(QString family, bool bold, bool italic, fonts::WebFontClient* client) {
  std::unique_ptr<fonts::WebFontClient> own;
  if (!client) {
    own = std::make_unique<fonts::WebFontClient>();
    client = own.get();
  }
  // Awaited here rather than handed on, so that a client made above lives until its answer is in.
  // A client passed in must be kept alive by the caller.
  co_return co_await client->cssUrls(family, bold, italic);
}

QFuture<std::optional<FoundFont>> FontService::download(const QString& family, bool bold, bool italic) {
  return downloadTask(family, bold, italic);
}

Async<std::optional<FoundFont>> FontService::downloadTask(QString family, bool bold, bool italic) {
  const QString folder = co_await dir();
  {
    auto client = std::make_unique<fonts::WebFontClient>();
    // A style without sources, or one the server answers with a status other than 200, is skipped.
    // A failed fetch ends the whole download before the rescan, but styles already stored stay and
    // are skipped next time.
    for (const fonts::DownloadStyle& style : fonts::downloadStyles()) {
      const QStringList sources = co_await cssUrls(family, style.bold, style.italic, client.get());
      if (sources.isEmpty()) continue;
      const QString target = QDir(folder).filePath(fonts::downloadFileName(family, style.bold, style.italic));
      if (QFileInfo::exists(target)) continue;
      co_await client->fetchInto(sources.first(), folder, target);
    }
  }
  co_await core_.rescan();
  co_return co_await find(family, QString(), bold, italic);
}

QFuture<QStringList> FontService::availableTextFamilies() {
  // The future itself is kept, so callers arriving during the first run share it. Families
  // downloaded later do not join the list.
  if (!families_) families_ = familiesTask().future();
  return *families_;
}

Async<QStringList> FontService::familiesTask() {
  QStringList list{QStringLiteral("Helvetica")};
  for (const fonts::StandardFace& face : fonts::standardFaces()) list << QString::fromLatin1(face.family);
  for (const QString& candidate : fonts::pickerCandidates()) {
    try {
      const std::optional<FoundFont> found = co_await find(candidate, QString());
      // The index may answer with a different family, so the names are compared in normal form:
      // "Open Sans" and "OpenSans" both become "opensans" and match.
      if (found && norm(found->family) == norm(candidate)) list << candidate;
    } catch (...) {
      // Not found.
    }
  }
  co_return list;
}

QFuture<std::optional<FoundFont>> FontService::wideFace(const QString& text, const QString& builtin, bool bold,
                                                        bool italic) {
  return wideFaceTask(text, builtin, bold, italic);
}

Async<std::optional<FoundFont>> FontService::wideFaceTask(QString text, QString builtin, bool bold, bool italic) {
  for (const QString& family : fonts::wideFamiliesFor(builtin)) {
    std::optional<FoundFont> found;
    try {
      found = co_await find(family, QString(), bold, italic);
    } catch (...) {
      continue;
    }
    // The first family that passes wins. Its file is checked for the text only once the name
    // matches, so a substitute from the index is never taken.
    if (found && norm(found->family) == norm(family) && fonts::coversText(found->path, text)) co_return found;
  }
  co_return std::nullopt;
}

QFuture<std::optional<TextFont>> FontService::wideTextFont(const QString& text, const QString& builtin, bool bold,
                                                           bool italic) {
  return wideTextFontTask(text, builtin, bold, italic);
}

Async<std::optional<TextFont>> FontService::wideTextFontTask(QString text, QString builtin, bool bold, bool italic) {
  const std::optional<FoundFont> found = co_await wideFace(text, builtin, bold, italic);
  if (!found) co_return std::nullopt;
  TextFont font;
  // Here the found family is used, as the caller named a text and not a family.
  font.family = found->family;
  font.displayFamily = co_await loadForDisplay(*found);
  font.file = found->path;
  co_return font;
}

}  // namespace folvane::app
