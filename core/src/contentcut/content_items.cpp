#include "contentcut/content_items.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <system_error>
#include <thread>

namespace folvane::contentcut {
namespace {

class Collector : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit Collector(const std::atomic<bool>* stop) : stop_(stop) {}
  std::vector<ContentItem> items;
  bool stopped = false;
  void handleObject(QPDFObjectHandle o, size_t offset, size_t length) override {
    if (stop_ && (items.size() & 1023) == 0 && stop_->load(std::memory_order_relaxed)) {
      stopped = true;
      terminateParsing();
    }
    items.push_back({o, offset, length});
  }
  void handleEOF() override {}

 private:
  const std::atomic<bool>* stop_;
};

}  // namespace

std::optional<std::vector<ContentItem>> parse_content_items(QPDF& pdf, const std::string& content,
                                                            const std::atomic<bool>* stop) {
  Collector collector(stop);
  try {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
    QPDFObjectHandle::parseContentStream(stream, &collector);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (collector.stopped) return std::nullopt;
  return std::move(collector.items);
}

ParsedContents::ParsedContents(const std::vector<std::optional<std::string>>& contents,
                               const std::atomic<bool>* stop)
    : items_(contents.size()) {
  const std::size_t threads =
      std::min<std::size_t>({contents.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
  hosts_.resize(threads);
  const auto parse = [&](std::size_t t) {
    try {
      hosts_[t] = std::make_unique<QPDF>();
      hosts_[t]->setSuppressWarnings(true);
      hosts_[t]->emptyPDF();
      for (std::size_t i = t; i < contents.size(); i += threads) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        if (contents[i]) items_[i] = parse_content_items(*hosts_[t], *contents[i], stop);
      }
    } catch (...) {
      // What was not parsed stays none.
    }
  };
  // One content is parsed here: a thread of its own would only add the cost
  // of freeing its objects from another thread's memory.
  if (threads == 1) {
    parse(0);
    return;
  }
  std::vector<std::jthread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      running.emplace_back(parse, t);
    } catch (const std::system_error&) {
      parse(t);  // no thread to be had: parsed here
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
    parsed->contents.assign(pages.size(), std::nullopt);
  }
  parsed->parsed = std::make_unique<ParsedContents>(parsed->contents, stop);
  return parsed;
}

}  // namespace folvane::contentcut
