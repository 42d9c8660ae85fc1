/*
 * Picks the first entry whose text ends in ".pdf", in either case, by name alone.
 */
#include "core/shell/pdf_choice.h"

namespace folvane::app {

bool looksLikePdf(const QString& path) { return path.toLower().endsWith(QLatin1String(".pdf")); }

std::optional<QString> initialPdfArgument(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (looksLikePdf(argument)) return argument;
  }
  return std::nullopt;
}

std::optional<LocalFile> firstDroppedPdf(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!looksLikePdf(url.isLocalFile() ? url.toLocalFile() : url.toString())) continue;
    // When fromUrl gives no value, the URL's full text becomes the path, so this entry still ends
    // the search.
    return LocalFile::fromUrl(url).value_or(LocalFile(url.toString()));
  }
  return std::nullopt;
}

}  // namespace folvane::app
