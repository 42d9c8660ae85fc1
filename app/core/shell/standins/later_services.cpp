/*
 * Answers font questions without searching font files, through futures that are already finished
 * when returned. It creates the fonts folder, knows one family by name, and maps a document's font
 * to a standard face. For that mapping documentFont goes by the base font name if the font is not
 * embedded and the name fits; otherwise builtinFor judges the family name by the words in it.
 */
#include "core/shell/standins/later_services.h"

#include <QDir>
#include <QPromise>
#include <QStandardPaths>

#include "core/async/user_error.h"

namespace folvane::app {

QFuture<QString> FontServiceStandin::dir() {
  QPromise<QString> promise;
  promise.start();
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fonts"));
  // mkpath also succeeds when the folder already exists, so repeated calls give the same path.
  if (QDir().mkpath(folder)) {
    promise.addResult(folder);
  } else {
    promise.setException(std::make_exception_ptr(UserError(QStringLiteral("lettertypemap kon niet worden gemaakt: ") + folder)));
  }
  promise.finish();
  return promise.future();
}

QFuture<std::optional<TextFont>> FontServiceStandin::textFont(const QString& family, bool, bool) {
  QPromise<std::optional<TextFont>> promise;
  promise.start();
  // The match is exact and case-sensitive, and the two flags play no part. Another family gives an
  // empty optional, which is a result and not a failure.
  promise.addResult(family == QStringLiteral("Helvetica") ? std::optional<TextFont>(TextFont::helvetica())
                                                          : std::nullopt);
  promise.finish();
  return promise.future();
}

QString FontServiceStandin::builtinFor(const QString& name) {
  QString n;
  // Keeps only a-z and 0-9, so that "Courier New" and "courier-new" both become "couriernew".
  for (const QChar c : name.toLower()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) n += c;
  }
  const auto has = [&n](const char* part) { return n.contains(QLatin1String(part)); };
  // The order of the tests decides mixed names: "Serif Mono" is courier because "mono" is tested
  // before "serif".
  if (has("courier") || has("mono") || has("consol")) return QStringLiteral("courier");
  if (has("times")) return QStringLiteral("times");
  // "sansserif" contains "serif" too; without the second test it would come out as times.
  if (has("serif") && !has("sans")) return QStringLiteral("times");
  if (has("georgia") || has("cambria") || has("garamond") || has("roman")) return QStringLiteral("times");
  return QStringLiteral("helvetica");
}

QFuture<TextFont> FontServiceStandin::documentFont(const PdfTextItem& item) {
  const QString base = fromWire(item.baseFont).toLower();
  const QString family = fromWire(item.family);
  TextFont font;
  // Set before the branches, so the result carries the document's own font key whichever face is
  // chosen.
  font.docFontKey = fromWire(item.fontKey);
  const auto standard = [&](const char* name, const char* shown, std::optional<QString> builtin) {
    font.family = QString::fromLatin1(name);
    font.displayFamily = QString::fromLatin1(shown);
    font.builtin = std::move(builtin);
  };
  // An embedded font skips these three branches even when it is named Helvetica, and so keeps its
  // own family name. The prefix test lets variants such as "Helvetica-Bold" through.
  if (!item.embedded && base.startsWith(QStringLiteral("helvetica"))) {
    standard("Helvetica", "Arial", std::nullopt);
  } else if (!item.embedded && base.startsWith(QStringLiteral("times"))) {
    standard("Times", "Times New Roman", QStringLiteral("times"));
  } else if (!item.embedded && base.startsWith(QStringLiteral("courier"))) {
    standard("Courier", "Courier New", QStringLiteral("courier"));
  } else {
    // No font files are searched yet: the family's closest standard face.
    font.family = family;
    const QString builtin = builtinFor(family);
    if (builtin == QStringLiteral("times")) {
      font.displayFamily = QStringLiteral("Times New Roman");
      font.builtin = builtin;
    } else if (builtin == QStringLiteral("courier")) {
      font.displayFamily = QStringLiteral("Courier New");
      font.builtin = builtin;
    } else {
      // builtin stays empty for this face, just as in the Helvetica branch above.
      font.displayFamily = QStringLiteral("Arial");
    }
  }
  QPromise<TextFont> promise;
  promise.start();
  promise.addResult(font);
  promise.finish();
  return promise.future();
}

}  // namespace folvane::app
