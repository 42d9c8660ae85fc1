#pragma once
// Which of several paths the program opens: the first whose lower-case form
// ends in ".pdf".
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "core/files/local_file.h"

namespace folvane::app {

bool looksLikePdf(const QString& path);
// The PDF named on the command line (program path excluded).
std::optional<QString> initialPdfArgument(const QStringList& arguments);
// The local file to open of a drop, reached by the bytes of its path.
std::optional<LocalFile> firstDroppedPdf(const QList<QUrl>& urls);

}  // namespace folvane::app
