/*
 * Writes a change to some pages as an incremental PDF update: a copy of the original bytes, then
 * the objects in play, then a cross-reference section that points back to the previous one. The
 * path runs from update_base, which locates that previous section, through the collection of
 * objects by page reach and by absence from the table qpdf read, to one pass that writes each
 * object and notes its offset. The original bytes are never altered, so the offsets the old
 * sections hold stay right.
 */
#include "contentcut/appended_update.h"

#include <qpdf/Buffer.hh>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "incremental/byte_scan.h"
#include "incremental/trailer_scan.h"
#include "incremental/xref_section.h"

namespace folvane::contentcut {
namespace {

// The indirect objects a page's content and resources reach, however deep
// (forms' resources, fonts' descriptors and files); links back to pages
// and structure are not followed.
void reach(QPDFObjectHandle from, std::map<QPDFObjGen, QPDFObjectHandle>& found) {
  // A list of work to do instead of recursion, so deep nesting does not use up the call stack.
  std::vector<QPDFObjectHandle> todo{from};
  while (!todo.empty()) {
    QPDFObjectHandle o = todo.back();
    todo.pop_back();
    if (o.isIndirect()) {
      // An object already in `found` is not walked again, which ends cycles such as a form whose
      // resources name the form itself. Direct objects are walked but not recorded, since they are
      // written inside the object that holds them.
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
    // The raw data is still encoded as its /Filter says, so the dictionary can be written with its
    // filters unchanged.
    const std::shared_ptr<Buffer> data = object.getRawStreamData();
    // A copy, so that the /Length set below does not change the document qpdf holds. The new
    // /Length is a direct number that counts exactly the bytes written here.
    QPDFObjectHandle dict = object.getDict().shallowCopy();
    dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data->getSize())));
    append(out, dict.unparse());
    append(out, "\nstream\n");
    out.insert(out.end(), data->getBuffer(), data->getBuffer() + data->getSize());
    append(out, "\nendstream\nendobj\n");
  } else {
    // For an indirect object unparse would give only its reference, such as "12 0 R"; the body is
    // what belongs between obj and endobj.
    append(out, object.unparseResolved());
    append(out, "\nendobj\n");
  }
}

// The trailer keys a reader of the update needs from the document's, as
// the cross-reference section writer takes them (" /Key value" each).
std::string update_trailer_entries(QPDF& pdf, std::uint64_t prev) {
  std::string entries;
  QPDFObjectHandle old = pdf.getTrailer();
  for (const char* key : {"/Root", "/Info", "/ID"}) {
    if (old.hasKey(key)) entries += std::string(" ") + key + " " + old.getKey(key).unparse();
  }
  return entries + " /Prev " + std::to_string(prev);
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

std::map<QPDFObjGen, QPDFObjectHandle> objects_of_pages(const std::vector<QPDFPageObjectHelper>& pages) {
  std::map<QPDFObjGen, QPDFObjectHandle> objects;
  for (const QPDFPageObjectHelper& page : pages) {
    QPDFObjectHandle dict = page.getObjectHandle();
    if (dict.isIndirect()) objects.emplace(dict.getObjGen(), dict);
    reach(dict.getKey("/Contents"), objects);
    reach(dict.getKey("/Resources"), objects);
  }
  return objects;
}

std::optional<UpdateBase> update_base(QPDF& pdf, const bridge::Bytes& base) {
  if (pdf.isEncrypted()) return std::nullopt;
  const std::string_view text = incremental::as_text(base);
  const std::optional<std::uint64_t> prev = incremental::find_startxref(text);
  if (!prev) return std::nullopt;
  const incremental::SectionKind kind = incremental::section_kind(text, *prev);
  if (kind == incremental::SectionKind::unknown) return std::nullopt;
  return UpdateBase{*prev, kind};
}

std::optional<bridge::Bytes> appended_update(QPDF& pdf, const bridge::Bytes& base,
                                             const std::vector<QPDFPageObjectHelper>& pages) {
  const std::optional<UpdateBase> at = update_base(pdf, base);
  if (!at) return std::nullopt;
  return appended_update(pdf, base, *at, pages);
}

std::optional<bridge::Bytes> appended_update(QPDF& pdf, const bridge::Bytes& base, const UpdateBase& last,
                                             const std::vector<QPDFPageObjectHelper>& pages) {
  for (const QPDFPageObjectHelper& page : pages) {
    // A direct page dictionary has no object number of its own, so no update could replace it.
    if (!page.getObjectHandle().isIndirect()) return std::nullopt;
  }
  // The map holds one entry for each object and is ordered by object number; an object that is
  // both reached and new is written once.
  std::map<QPDFObjGen, QPDFObjectHandle> objects = objects_of_pages(pages);
  for (QPDFObjectHandle made : objects_made_since_read(pdf)) objects.emplace(made.getObjGen(), made);
  long long size = 0;
  if (QPDFObjectHandle old = pdf.getTrailer().getKey("/Size"); old.isInteger()) size = old.getIntValue();
  // /Size is one more than the highest object number and must not shrink: with an old /Size of 40,
  // a highest number of 52 gives 53, while a highest of 12 leaves 40.
  if (!objects.empty()) size = std::max<long long>(size, objects.rbegin()->first.getObj() + 1);

  bridge::Bytes out;
  out.reserve(base.size() + 65536);
  out = base;
  // Without a line end here the first object header would run on from the last line of the base.
  if (out.empty() || (out.back() != '\n' && out.back() != '\r')) out.push_back('\n');
  std::vector<incremental::XrefEntry> entries;
  for (const auto& [og, object] : objects) {
    // The offset is taken before the object is appended, and counts from the start of the whole
    // file because `out` already holds the base.
    entries.push_back({static_cast<std::uint64_t>(og.getObj()), static_cast<std::uint64_t>(og.getGen()), out.size()});
    append_object(out, og, object);
  }
  const std::string trailer = update_trailer_entries(pdf, last.prev);
  const std::uint64_t at = out.size();
  const auto n = static_cast<std::uint64_t>(size);
  append(out, last.kind == incremental::SectionKind::stream ? incremental::xref_stream_section(entries, at, n, trailer)
                                                       : incremental::xref_table_section(entries, at, n, trailer));
  return out;
}

}  // namespace folvane::contentcut
