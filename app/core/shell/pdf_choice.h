#pragma once
// Which of several paths the program opens: the first whose lower-case form
// ends in ".pdf".
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace folvane::app {

bool looksLikePdf(const QString& path);
// The PDF named on the command line (program path excluded).
std::optional<QString> initialPdfArgument(const QStringList& arguments);
// The local file to open of a drop.
std::optional<QString> firstDroppedPdf(const QList<QUrl>& urls);

}  // namespace folvane::app
