/*
 * Gathers marks into one group per page and passes the groups on to redact_pages once the document
 * is known to exist.
 */
#include "redact/redact_job.h"

#include <algorithm>

#include "redact/redact_page.h"

namespace folvane::redact {

std::vector<PageGroup> group_by_page(const std::vector<bridge::PdfRedaction>& marks) {
  std::vector<PageGroup> groups;
  for (const bridge::PdfRedaction& m : marks) {
    // Marks on pages 3, 1, 3 give group 3 with two rects, then group 1.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PageGroup& g) { return g.page == m.page; });
    if (group == groups.end()) {
      groups.push_back({m.page, {m.rect}, {m.hit}});
    } else {
      // Both lists grow together, so hits[i] belongs to rects[i].
      group->rects.push_back(m.rect);
      group->hits.push_back(m.hit);
    }
  }
  return groups;
}

engine::Result<std::vector<RedactedWord>> redact_job(const pdfium::Pdfium& api, engine::EngineDoc* doc, bridge::u32 handle,
                                                    const std::vector<PageGroup>& groups, ReadPdf* read) {
  if (!doc) return engine::EngineError::unknown_document(handle);
  return redact_pages(api, *doc, groups, read);
}

}  // namespace folvane::redact
