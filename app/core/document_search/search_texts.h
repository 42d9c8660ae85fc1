// The texts the search panel shows for the state of a search.
#pragma once

#include <QString>

namespace folvane::app::search_texts {

// Beside the query field: "" for an empty query, "2 van 3+" while hits
// arrive, "Zoeken…" or "Geen resultaten" without hits.
QString status(const QString& query, int current, int count, bool searching);
// Above the list: "3 treffers op 2 pagina's", with " · nog aan het zoeken"
// while the search runs.
QString summary(int count, int pages, bool searching);
// The debug line of a page whose search failed.
QString pageFailure(int page, const QString& error);

}  // namespace folvane::app::search_texts
