#pragma once
// The texts of one row of the recent-files card.
#include <QDateTime>
#include <QString>
#include <optional>

namespace folvane::app {

// When a file was opened, relative to `now`: "zojuist", "5 min geleden",
// "vandaag 09:14", "gisteren 23:55", "5 mrt" or "5 mrt 2023".
QString openedAtText(const QDateTime& openedAt, const QDateTime& now);
// "1 pagina", "12 pagina's", or nothing when the count is unknown.
QString pageCountText(std::optional<int> pageCount);
// The folder that holds the file: the path without its last component.
QString folderOf(const QString& path);

}  // namespace folvane::app
