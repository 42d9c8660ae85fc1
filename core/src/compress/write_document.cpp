#include "compress/write_document.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compress/flate_streams.h"
#include "compress/limited_decode.h"
#include "merge/pdf_output.h"

namespace folvane::compress {
namespace {

using merge::PdfOutput;

// "1.5", or the document's own version when it is higher.
std::string output_version(QPDF& pdf) {
  const std::string own = pdf.getPDFVersion();
  const auto parts = [](const std::string& v) {
    int major = 0, minor = 0;
    if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) < 1) return std::pair{0, 0};
    return std::pair{major, minor};
  };
  return parts(own) > parts("1.5") ? own : std::string("1.5");
}

// XMP metadata unpacked, so that it stays readable as PDF/A asks; one that
// does not unpack within the cap (a Flate bomb), or not at all, stays as
// stored.
void unpack_metadata(QPDFObjectHandle stream) {
  QPDFObjectHandle dict = stream.getDict();
  if (!dict.isDictionaryOfType("/Metadata") || !dict.hasKey("/Filter")) return;
  std::optional<bridge::Bytes> plain;
  try {
    plain = decode_stream_limited(stream, kMaxUnpackedMetadataBytes);
  } catch (const std::exception&) {
  }
  if (!plain) return;
  auto data = std::make_shared<Buffer>(plain->size());
  if (!plain->empty()) std::memcpy(data->getBuffer(), plain->data(), plain->size());
  stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

// A page tree node's kids that are no dictionary left out, as qpdf's page
// listing leaves them out. `reached` tells a kid written (and let go of)
// before, reached another way, that was a dictionary then.
template <class Reached>
QPDFObjectHandle without_broken_kids(QPDFObjectHandle object, Reached reached) {
  if (!object.isDictionary()) return object;
  QPDFObjectHandle kids = object.getKey("/Kids");
  if (!kids.isArray()) return object;
  std::vector<QPDFObjectHandle> kept;
  for (QPDFObjectHandle kid : kids.aitems()) {
    if ((kid.isIndirect() && reached(kid.getObjGen())) || kid.isDictionary()) kept.push_back(kid);
  }
  if (kept.size() == static_cast<std::size_t>(kids.getArrayNItems())) return object;
  QPDFObjectHandle copy = object.shallowCopy();
  copy.replaceKey("/Kids", QPDFObjectHandle::newArray(kept));
  return copy;
}

class StreamedWrite {
 public:
  StreamedWrite(const WriteSources& from, PdfOutput& out) : from_(from), out_(out) {}

  // The number of the object a reference leads to, reserved when first met.
  int number_of(QPDFObjectHandle reference) {
    QPDFObjGen og = reference.getObjGen();
    const auto merged = from_.merged_images.find(og);
    if (merged != from_.merged_images.end()) og = merged->second.getObjGen();
    const auto [it, added] = numbers_.try_emplace(og, 0);
    if (added) {
      it->second = out_.reserve();
      pending_.emplace_back(og, it->second);
    }
    return it->second;
  }

  // A trailer entry's number: a direct value is written as an object of
  // its own; 0 for none.
  int entry(const char* key) {
    QPDFObjectHandle value = from_.fresh.getTrailer().getKey(key);
    if (value.isIndirect()) return number_of(value);
    if (!value.isDictionary()) return 0;
    const int number = out_.reserve();
    out_.write(number, value, numbering_);
    return number;
  }

  // Writes what was reached and not yet written, then what that reaches,
  // until all is written or the output reaches `limit` bytes (false).
  bool write_pending(std::size_t limit) {
    while (!pending_.empty()) {
      const auto [og, number] = pending_.back();
      pending_.pop_back();
      write_one(og, number);
      if (out_.size() >= limit) return false;
    }
    return true;
  }

 private:
  void write_one(QPDFObjGen og, int number) {
    // What the object reaches is written next, in the order it was reached
    // (and numbered), so that numbers rise through the file.
    const std::size_t reached_from = pending_.size();
    write_value(og, number);
    std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(reached_from), pending_.end());
  }

  void write_value(QPDFObjGen og, int number) {
    QPDFObjectHandle edited = from_.edited.getObjectByID(og.getObj(), og.getGen());
    if (edited.isStream()) {
      unpack_metadata(edited);
      if (from_.compressible.count(og) != 0) flate_if_unfiltered(edited);
      out_.write(number, edited, numbering_);
    } else {
      QPDFObjectHandle fresh = from_.fresh.getObjectByID(og.getObj(), og.getGen());
      const auto reached = [this](QPDFObjGen kid) { return written_dictionaries_.count(kid) != 0; };
      out_.write(number, without_broken_kids(fresh, reached), numbering_);
      if (fresh.isDictionary()) written_dictionaries_.insert(og);
      let_go(from_.fresh, og);
    }
    let_go(from_.edited, og);
  }

  const WriteSources& from_;
  PdfOutput& out_;
  const PdfOutput::Numbering numbering_ = [this](QPDFObjectHandle reference) { return number_of(reference); };
  std::map<QPDFObjGen, int> numbers_;
  ObjectIdSet written_dictionaries_;
  std::vector<std::pair<QPDFObjGen, int>> pending_;  // reached, numbered, not written yet
};

}  // namespace

std::optional<bridge::Bytes> write_document(const WriteSources& from, std::size_t limit) {
  PdfOutput out(PdfOutput::Layout{true, false, output_version(from.fresh), false});
  out.reserve_bytes(limit);
  StreamedWrite write(from, out);
  const int root = write.entry("/Root");
  const int info = write.entry("/Info");
  if (!write.write_pending(limit)) return std::nullopt;
  bridge::Bytes bytes = out.finish(root, info);
  if (bytes.size() >= limit) return std::nullopt;
  return bytes;
}

}  // namespace folvane::compress
