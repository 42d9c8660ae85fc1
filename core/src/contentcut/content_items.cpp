#include "contentcut/content_items.h"

#include <qpdf/Buffer.hh>

namespace folvane::redact {
namespace {

class Collector : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<ContentItem> items;
  void handleObject(QPDFObjectHandle o, size_t offset, size_t length) override {
    items.push_back({o, offset, length});
  }
  void handleEOF() override {}
};

}  // namespace

std::optional<std::vector<ContentItem>> parse_content_items(QPDF& pdf, const std::string& content) {
  Collector collector;
  try {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
    QPDFObjectHandle::parseContentStream(stream, &collector);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return std::move(collector.items);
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

}  // namespace folvane::redact
