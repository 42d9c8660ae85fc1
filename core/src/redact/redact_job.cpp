#include "redact/redact_job.h"

#include <algorithm>

#include "redact/redact_page.h"

namespace folvane::redact {

std::vector<PageGroup> group_by_page(const std::vector<bridge::PdfRedaction>& marks) {
  std::vector<PageGroup> groups;
  for (const bridge::PdfRedaction& m : marks) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PageGroup& g) { return g.page == m.page; });
    if (group == groups.end()) {
      groups.push_back({m.page, {m.rect}});
    } else {
      group->rects.push_back(m.rect);
    }
  }
  return groups;
}

engine::Result<std::vector<std::string>> redact_job(const pdfium::Pdfium& api, engine::EngineDoc* doc, bridge::u32 handle,
                                                    const std::vector<PageGroup>& groups) {
  if (!doc) return engine::EngineError::unknown_document(handle);
  std::vector<std::string> words;
  for (const PageGroup& group : groups) {
    auto page_words = redact_page(api, *doc, group.page, group.rects);
    if (!page_words) return page_words.error();
    words.insert(words.end(), std::make_move_iterator(page_words->begin()), std::make_move_iterator(page_words->end()));
  }
  return words;
}

}  // namespace folvane::redact
