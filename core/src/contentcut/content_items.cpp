/*
 * Turns page content into item lists ready for cutting. parse_pages joins each requested page's
 * streams into one string, then hands all the strings to ParsedContents, which parses them on up
 * to four threads. The items point into those strings, so the strings are complete before parsing
 * starts and stay unchanged after it.
 */
#include "contentcut/content_items.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <system_error>
#include <thread>

namespace folvane::contentcut {
std::optional<std::vector<ContentItem>> parse_content_items(const std::string& content,
                                                            const std::atomic<bool>* stop) {
  std::vector<ContentItem> items;
  if (!read_content_items(content, items, stop)) return std::nullopt;
  return items;
}

ParsedContents::ParsedContents(const std::vector<std::optional<std::string>>& contents,
                               const std::atomic<bool>* stop)
    : items_(contents.size()) {
  // hardware_concurrency may return 0, hence the floor of 1.
  const std::size_t threads =
      std::min<std::size_t>({contents.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
  // Each call fills only its own slots of items_, so no lock is needed: with 10 contents and 4
  // threads, the call with first = 1 takes 1, 5 and 9.
  const auto parse = [&](std::size_t first, std::size_t stride) {
    for (std::size_t i = first; i < contents.size(); i += stride) {
      if (stop && stop->load(std::memory_order_relaxed)) return;
      if (contents[i]) items_[i] = parse_content_items(*contents[i], stop);
    }
  };
  // Little to read is read here: a thread of its own would only add the
  // cost of starting it and of freeing the items from another thread's
  // memory.
  std::size_t bytes = 0;
  for (const auto& content : contents) bytes += content ? content->size() : 0;
  if (threads <= 1 || bytes < (1u << 20)) {
    parse(0, 1);
    return;
  }
  // A jthread joins when destroyed, so the constructor returns only once every slot is settled.
  std::vector<std::jthread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      running.emplace_back(parse, t, threads);
    } catch (const std::system_error&) {
      parse(t, threads);  // no thread to be had: parsed here
    }
  }
}

std::optional<std::string> page_content(QPDFPageObjectHelper& page) {
  std::string content;
  try {
    for (QPDFObjectHandle stream : page.getPageContents()) {
      if (!stream.isStream()) continue;
      auto data = stream.getStreamData(qpdf_dl_generalized);
      content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      // Without the break, a token ending one stream would fuse with the next stream's first.
      content += "\n";
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return content;
}

std::unique_ptr<PagesParsed> parse_pages(QPDF& pdf, const std::vector<std::uint32_t>& pages,
                                         const std::atomic<bool>* stop) {
  auto parsed = std::make_unique<PagesParsed>();
  parsed->pages = pages;
  try {
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    for (std::uint32_t index : pages) {
      parsed->contents.push_back(index < all.size() ? page_content(all[index]) : std::nullopt);
    }
  } catch (const std::exception&) {
    // Drops pages already read, so that contents keeps one entry per requested page.
    parsed->contents.assign(pages.size(), std::nullopt);
  }
  parsed->parsed = std::make_unique<ParsedContents>(parsed->contents, stop);
  return parsed;
}

}  // namespace folvane::contentcut
