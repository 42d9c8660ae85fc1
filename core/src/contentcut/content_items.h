// A content stream read into its operands and operators, each with where
// its bytes lie, so that a rewrite can copy everything it does not change
// byte for byte (content_tokens.h reads them).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/content_tokens.h"

namespace folvane::contentcut {

// The content's objects and operators, with where each lies; none when it
// cannot be parsed, or when `stop` (if given) is set before it is parsed.
// The items view the content's bytes: they are valid while `content` is,
// unchanged.
std::optional<std::vector<ContentItem>> parse_content_items(const std::string& content,
                                                            const std::atomic<bool>* stop = nullptr);

// Contents parsed before they are cut, several at once. An item list is
// none where its content is none or cannot be parsed, or was not parsed
// when `stop` was set. The items view `contents`, which must outlive them.
class ParsedContents {
 public:
  explicit ParsedContents(const std::vector<std::optional<std::string>>& contents,
                          const std::atomic<bool>* stop = nullptr);
  std::optional<std::vector<ContentItem>>& items(std::size_t index) { return items_.at(index); }

 private:
  std::vector<std::optional<std::vector<ContentItem>>> items_;
};

// The page's content streams joined, a line break after each; none when one
// cannot be read.
std::optional<std::string> page_content(QPDFPageObjectHelper& page);

// Some pages of a document, their contents read (page_content) and parsed
// (ParsedContents), by their place in `pages`. A content is none where its
// page is not in the document or cannot be read.
struct PagesParsed {
  std::vector<std::uint32_t> pages;
  std::vector<std::optional<std::string>> contents;
  std::unique_ptr<ParsedContents> parsed;
};
std::unique_ptr<PagesParsed> parse_pages(QPDF& pdf, const std::vector<std::uint32_t>& pages,
                                         const std::atomic<bool>* stop = nullptr);

}  // namespace folvane::contentcut
