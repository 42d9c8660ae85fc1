#include "contentcut/appended_update.h"

#include <qpdf/Buffer.hh>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

namespace folvane::contentcut {
namespace {

// Where the last cross-reference section of `bytes` starts, and whether it
// is a stream; nothing when `startxref` does not lead to one.
struct LastSection {
  std::size_t offset = 0;
  bool stream = false;
};

std::optional<LastSection> last_section(const bridge::Bytes& bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t tail = all.size() > 4096 ? all.size() - 4096 : 0;
  const std::size_t at = all.rfind("startxref");
  if (at == std::string_view::npos || at < tail) return std::nullopt;
  std::size_t i = at + 9;
  while (i < all.size() && std::isspace(static_cast<unsigned char>(all[i]))) ++i;
  if (i == all.size() || !std::isdigit(static_cast<unsigned char>(all[i]))) return std::nullopt;
  std::size_t offset = 0;
  for (; i < all.size() && std::isdigit(static_cast<unsigned char>(all[i])); ++i) {
    offset = offset * 10 + static_cast<std::size_t>(all[i] - '0');
    if (offset >= all.size()) return std::nullopt;
  }
  std::size_t start = offset;
  while (start < all.size() && std::isspace(static_cast<unsigned char>(all[start]))) ++start;
  if (all.compare(start, 4, "xref") == 0) return LastSection{offset, false};
  // "n g obj" of a cross-reference stream.
  if (start < all.size() && std::isdigit(static_cast<unsigned char>(all[start]))) {
    const std::size_t obj = all.find("obj", start);
    if (obj != std::string_view::npos && obj - start < 32) return LastSection{offset, true};
  }
  return std::nullopt;
}

// The indirect objects a page's content and resources reach, however deep
// (forms' resources, fonts' descriptors and files); links back to pages
// and structure are not followed.
void reach(QPDFObjectHandle from, std::map<QPDFObjGen, QPDFObjectHandle>& found) {
  std::vector<QPDFObjectHandle> todo{from};
  while (!todo.empty()) {
    QPDFObjectHandle o = todo.back();
    todo.pop_back();
    if (o.isIndirect()) {
      if (o.isNull() || !found.emplace(o.getObjGen(), o).second) continue;
    }
    if (o.isStream()) {
      todo.push_back(o.getDict());
    } else if (o.isDictionary()) {
      for (auto [key, value] : o.ditems()) {
        if (key != "/Parent" && key != "/P" && key != "/Pg") todo.push_back(value);
      }
    } else if (o.isArray()) {
      for (QPDFObjectHandle item : o.aitems()) todo.push_back(item);
    }
  }
}

void append(bridge::Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void append_object(bridge::Bytes& out, const QPDFObjGen& og, QPDFObjectHandle object) {
  append(out, std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n");
  if (object.isStream()) {
    const std::shared_ptr<Buffer> data = object.getRawStreamData();
    QPDFObjectHandle dict = object.getDict().shallowCopy();
    dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data->getSize())));
    append(out, dict.unparse());
    append(out, "\nstream\n");
    out.insert(out.end(), data->getBuffer(), data->getBuffer() + data->getSize());
    append(out, "\nendstream\nendobj\n");
  } else {
    append(out, object.unparseResolved());
    append(out, "\nendobj\n");
  }
}

// The trailer keys a reader of the update needs from the document's.
QPDFObjectHandle update_trailer(QPDF& pdf, long long size, std::size_t prev) {
  QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle old = pdf.getTrailer();
  for (const char* key : {"/Root", "/Info", "/ID"}) {
    if (old.hasKey(key)) trailer.replaceKey(key, old.getKey(key));
  }
  trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
  trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(static_cast<long long>(prev)));
  return trailer;
}

// Runs of consecutive object numbers: (first, count).
std::vector<std::pair<int, int>> runs_of(const std::map<QPDFObjGen, std::size_t>& offsets) {
  std::vector<std::pair<int, int>> runs;
  for (const auto& [og, offset] : offsets) {
    if (!runs.empty() && runs.back().first + runs.back().second == og.getObj()) {
      ++runs.back().second;
    } else {
      runs.emplace_back(og.getObj(), 1);
    }
  }
  return runs;
}

void append_table(bridge::Bytes& out, const std::map<QPDFObjGen, std::size_t>& offsets, QPDFObjectHandle trailer) {
  const std::size_t at = out.size();
  append(out, "xref\n");
  auto entry = offsets.begin();
  for (const auto& [first, count] : runs_of(offsets)) {
    append(out, std::to_string(first) + " " + std::to_string(count) + "\n");
    for (int k = 0; k < count; ++k, ++entry) {
      char line[32];
      std::snprintf(line, sizeof line, "%010llu %05d n\r\n", static_cast<unsigned long long>(entry->second),
                    entry->first.getGen());
      append(out, line);
    }
  }
  append(out, "trailer\n" + trailer.unparse() + "\nstartxref\n" + std::to_string(at) + "\n%%EOF\n");
}

// A cross-reference stream numbered `number`, listing itself too.
void append_stream(bridge::Bytes& out, std::map<QPDFObjGen, std::size_t> offsets, QPDFObjectHandle trailer,
                   int number) {
  const std::size_t at = out.size();
  offsets.emplace(QPDFObjGen(number, 0), at);
  std::string rows;
  for (const auto& [og, offset] : offsets) {
    rows += '\x01';
    for (int shift = 56; shift >= 0; shift -= 8) rows += static_cast<char>((offset >> shift) & 0xff);
    rows += static_cast<char>((og.getGen() >> 8) & 0xff);
    rows += static_cast<char>(og.getGen() & 0xff);
  }
  QPDFObjectHandle index = QPDFObjectHandle::newArray();
  for (const auto& [first, count] : runs_of(offsets)) {
    index.appendItem(QPDFObjectHandle::newInteger(first));
    index.appendItem(QPDFObjectHandle::newInteger(count));
  }
  trailer.replaceKey("/Type", QPDFObjectHandle::newName("/XRef"));
  trailer.replaceKey("/W", QPDFObjectHandle::parse("[1 8 2]"));
  trailer.replaceKey("/Index", index);
  trailer.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(rows.size())));
  append(out, std::to_string(number) + " 0 obj\n" + trailer.unparse() + "\nstream\n");
  append(out, rows);
  append(out, "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n");
}

}  // namespace

std::vector<QPDFObjectHandle> objects_made_since_read(QPDF& pdf) {
  const std::map<QPDFObjGen, QPDFXRefEntry>& read = pdf.getXRefTable();
  std::vector<QPDFObjectHandle> made;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (read.count(object.getObjGen()) == 0 && !object.isNull()) made.push_back(object);
  }
  return made;
}

std::optional<bridge::Bytes> appended_update(QPDF& pdf, const bridge::Bytes& base,
                                             const std::vector<QPDFPageObjectHelper>& pages) {
  if (pdf.isEncrypted()) return std::nullopt;
  const std::optional<LastSection> last = last_section(base);
  if (!last) return std::nullopt;
  std::map<QPDFObjGen, QPDFObjectHandle> objects;
  for (const QPDFPageObjectHelper& page : pages) {
    QPDFObjectHandle dict = page.getObjectHandle();
    if (!dict.isIndirect()) return std::nullopt;
    objects.emplace(dict.getObjGen(), dict);
    reach(dict.getKey("/Contents"), objects);
    reach(dict.getKey("/Resources"), objects);
  }
  for (QPDFObjectHandle made : objects_made_since_read(pdf)) objects.emplace(made.getObjGen(), made);
  long long size = 0;
  if (QPDFObjectHandle old = pdf.getTrailer().getKey("/Size"); old.isInteger()) size = old.getIntValue();
  if (!objects.empty()) size = std::max<long long>(size, objects.rbegin()->first.getObj() + 1);

  bridge::Bytes out;
  out.reserve(base.size() + 65536);
  out = base;
  if (out.empty() || (out.back() != '\n' && out.back() != '\r')) out.push_back('\n');
  std::map<QPDFObjGen, std::size_t> offsets;
  for (const auto& [og, object] : objects) {
    offsets.emplace(og, out.size());
    append_object(out, og, object);
  }
  if (last->stream) {
    const int number = static_cast<int>(size);
    append_stream(out, offsets, update_trailer(pdf, size + 1, last->offset), number);
  } else {
    append_table(out, offsets, update_trailer(pdf, size, last->offset));
  }
  return out;
}

}  // namespace folvane::contentcut
