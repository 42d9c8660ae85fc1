/*
 * Builds a PDF file as one growing byte buffer, recording for each object number where its object
 * ended up. A caller reserves numbers, writes each at most once, and ends with finish. Objects
 * that are no streams go through write_object, either straight to the buffer or packed into an
 * object stream that is flushed when full. append is the shared text sink and follows into_ to the
 * pack or the file. finish fills reserved gaps, flushes the last pack and turns the recorded
 * places into the cross-reference data.
 */
#include "merge/pdf_output.h"

#include <openssl/evp.h>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "merge/name_spelling.h"

namespace folvane::merge {
namespace {

// Whether a stream's dictionary names no filter: its data is stored as it is.
bool unfiltered(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  return filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0);
}

// The text of a scalar value; null for anything that is not one.
std::string scalar_text(QPDFObjectHandle value) {
  if (value.isName()) return name_token(value.getName());
  if (value.isBool() || value.isInteger() || value.isReal() || value.isString()) return value.unparseResolved();
  return "null";
}

constexpr std::size_t kObjectsPerStream = 100;

}  // namespace

PdfOutput::PdfOutput() : PdfOutput(Layout{}) {}

// Slot 0 of places_ stands for object 0, so numbers start at 1 and index the vector directly. The
// header goes out first, which keeps object offsets above 0, the value Place::written() takes for
// not written; with version 1.7 the first object starts at 15.
PdfOutput::PdfOutput(Layout layout) : layout_(std::move(layout)), places_(1) {
  append("%PDF-" + layout_.version + "\n%\xE2\xE3\xCF\xD3\n");
}

int PdfOutput::reserve() {
  places_.emplace_back();
  return static_cast<int>(places_.size() - 1);
}

void PdfOutput::check_unwritten(int number) const {
  if (number <= 0 || static_cast<std::size_t>(number) >= places_.size() || places_[number].written()) {
    throw std::logic_error("object " + std::to_string(number) + " is not reserved or written twice");
  }
}

void PdfOutput::begin(int number) {
  check_unwritten(number);
  places_[number].offset = out_.size();
  append(std::to_string(number) + " 0 obj\n");
}

void PdfOutput::append(const std::string& text) {
  if (into_) {
    into_->append(text);
  } else {
    out_.insert(out_.end(), text.begin(), text.end());
  }
}

template <class Body>
void PdfOutput::write_object(int number, Body body) {
  if (!layout_.object_streams) {
    begin(number);
    body();
    append("\nendobj\n");
    return;
  }
  check_unwritten(number);
  // The index is the object's rank in the pack, taken before it is added; the offset counts from
  // the start of the packed text. If object 5 comes first with the text "null", object 7 follows
  // at offset 5 and the pairs read "5 0 7 5 ".
  places_[number].index = static_cast<int>(packed_.size());
  packed_.push_back(number);
  packed_offsets_ += std::to_string(number) + " " + std::to_string(packed_text_.size()) + " ";
  // Redirects append only while the body runs; a numbering callback may reserve numbers meanwhile
  // but must not write objects, whose text would land inside this one.
  into_ = &packed_text_;
  body();
  into_ = nullptr;
  packed_text_ += "\n";
  if (packed_.size() == kObjectsPerStream) write_object_stream();
}

void PdfOutput::write_object_stream() {
  // Empty in the table layout and after a pack of exactly 100, so finish can call this
  // unconditionally.
  if (packed_.empty()) return;
  std::string data;
  Pl_String into("object stream", nullptr, data);
  Pl_Flate flate("compress", &into, Pl_Flate::a_deflate);
  const std::string text = packed_offsets_ + packed_text_;
  flate.write(reinterpret_cast<unsigned char const*>(text.data()), text.size());
  flate.finish();
  // The members learn their stream's number only now; until then their index alone marks them as
  // written.
  const int number = reserve();
  for (int member : packed_) places_[member].stream = number;
  begin(number);
  append("<< /Type /ObjStm /N " + std::to_string(packed_.size()) + " /First " + std::to_string(packed_offsets_.size()) +
         " /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n");
  out_.insert(out_.end(), data.begin(), data.end());
  append("\nendstream\nendobj\n");
  packed_.clear();
  packed_offsets_.clear();
  packed_text_.clear();
}

void PdfOutput::write_text(int number, const std::string& text) {
  write_object(number, [&] { append(text); });
}

void PdfOutput::write_copy(int number, int of) {
  if (layout_.object_streams) throw std::logic_error("a copy is written only into a file without object streams");
  // A string is written with its line ends escaped: the first "endobj" on a
  // line of its own ends the object.
  static const std::string kEnd = "\nendobj\n";
  // Skips the object's opening line: its number and the seven characters of " 0 obj" with its
  // newline, so for object 12 the body starts 9 bytes after the offset.
  const std::size_t start = places_.at(of).offset + std::to_string(of).size() + 7;
  const auto end = std::search(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), kEnd.begin(), kEnd.end());
  // Taken out as a string first, because write_text appends to the same buffer and may move it.
  const std::string body(out_.begin() + static_cast<std::ptrdiff_t>(start), end);
  write_text(number, body);
}

void PdfOutput::write(int number, QPDFObjectHandle object, const Numbering& numbering, const std::string& extra) {
  if (!object.isStream()) {
    write_object(number, [&] { append_value(object, numbering, extra); });
    return;
  }
  // The data as the document stores it (decrypted, still encoded); data
  // stored without a filter is compressed on the way.
  QPDFObjectHandle dict = object.getDict().shallowCopy();
  std::string data;
  Pl_String into("stream data", nullptr, data);
  bool read = false;
  if (layout_.compress_unfiltered && unfiltered(dict)) {
    Pl_Flate flate("compress", &into, Pl_Flate::a_deflate);
    read = object.pipeStreamData(&flate, nullptr, 0, qpdf_dl_none, true, false);
    // Set on the shallow copy, so the document's own dictionary keeps its entries.
    dict.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    dict.removeKey("/DecodeParms");
  } else {
    read = object.pipeStreamData(&into, nullptr, 0, qpdf_dl_none, true, false);
  }
  // Fails before begin, so an unreadable stream adds nothing to the file and its number stays
  // unwritten.
  if (!read) throw std::runtime_error("de gegevens van object " + object.getObjGen().unparse(' ') + " kunnen niet worden gelezen");
  dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  begin(number);
  append_value(dict, numbering, extra);
  append("\nstream\n");
  out_.insert(out_.end(), data.begin(), data.end());
  append(layout_.end_of_line_before_endstream ? "\nendstream\nendobj\n" : "endstream\nendobj\n");
}

// Writes the value depth first, with a space before each item: [1 2] becomes "[ 1 2 ]". `extra`
// reaches only the outermost dictionary, as inner items are opened with none.
void PdfOutput::append_value(QPDFObjectHandle value, const Numbering& numbering, const std::string& extra) {
  // A container's items written by a list of work, not by recursion: a
  // frame per open array or dictionary.
  struct Frame {
    QPDFObjectHandle container;
    std::vector<std::string> keys;  // a dictionary's
    std::size_t next = 0, size = 0;
    bool dict = false;
    std::string extra;
  };
  std::vector<Frame> open;
  // Writes an item: a reference by its number, a scalar as it is, a
  // container opened.
  const auto item = [&](QPDFObjectHandle v, bool top, const std::string& more) {
    // The outermost value is written out even when indirect, being the object itself; only
    // references inside it go through `numbering`.
    if (!top && v.isIndirect()) {
      const int number = numbering(v);
      append(number > 0 ? std::to_string(number) + " 0 R" : "null");
    } else if (v.isDictionary()) {
      append("<<");
      Frame f{v, {}, 0, 0, true, more};
      for (auto [key, inner] : v.ditems()) {
        // A key holding null is as good as absent.
        if (inner.isIndirect() || !inner.isNull()) f.keys.push_back(key);
      }
      f.size = f.keys.size();
      open.push_back(std::move(f));
    } else if (v.isArray()) {
      append("[");
      open.push_back(Frame{v, {}, 0, static_cast<std::size_t>(v.getArrayNItems()), false, {}});
    } else {
      append(scalar_text(v));
    }
  };
  item(value, true, extra);
  while (!open.empty()) {
    Frame& f = open.back();
    if (f.next == f.size) {
      if (f.dict && !f.extra.empty()) append(" " + f.extra);
      append(f.dict ? " >>" : " ]");
      open.pop_back();
      continue;
    }
    const std::size_t at = f.next++;
    append(" ");
    if (f.dict) {
      const std::string key = f.keys[at];
      QPDFObjectHandle inner = f.container.getKey(key);
      append(name_token(key) + " ");
      item(inner, false, {});  // may add a frame: `f` is not used after this
    } else {
      QPDFObjectHandle inner = f.container.getArrayItem(static_cast<int>(at));
      item(inner, false, {});
    }
  }
}

std::string PdfOutput::file_id() const {
  // The file's identifier: a digest of what it holds.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Covers the bytes present at the call, so it must run before the identifier is appended; the
  // same bytes give the same identifier.
  EVP_Digest(out_.data(), out_.size(), digest, &length, EVP_md5(), nullptr);
  std::string id = "<";
  char hex[4];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    id += hex;
  }
  return id + ">";
}

std::string PdfOutput::trailer_keys(int root, int info, const std::string& id) const {
  std::string keys = "/Size " + std::to_string(places_.size()) + " /Root " + std::to_string(root) + " 0 R";
  if (info > 0) keys += " /Info " + std::to_string(info) + " 0 R";
  return keys + " /ID [" + id + " " + id + "]";
}

bridge::Bytes PdfOutput::finish(int root, int info) {
  // The size is read anew each round: filling a gap may complete a pack and reserve a number for
  // its stream, which is then already written.
  for (std::size_t n = 1; n < places_.size(); ++n) {
    if (!places_[n].written()) write_text(static_cast<int>(n), "null");
  }
  // Must come before the cross-reference data, as it can reserve a number and gives the last
  // members their stream.
  write_object_stream();
  if (layout_.object_streams) {
    // The cross-reference stream is an object of its own, listed in itself.
    const int number = reserve();
    const std::uint64_t xref = out_.size();
    // Set by hand, not through begin: the stream's own row needs the offset, and the rows must be
    // compressed before its dictionary can state their length.
    places_[number].offset = xref;
    // This object comes last, so its offset is the largest and sets the width for every row: 70000
    // needs 3 bytes, as 70000 >> 16 is 1 and 70000 >> 24 is 0.
    int width = 1;
    while (width < 8 && (xref >> (8 * width)) != 0) ++width;
    // Each row stored as its difference from the row above (PNG "Up"), which
    // leaves mostly zeros for Flate to pack.
    // The third field holds an index in an object stream (or a generation,
    // 0 throughout): one byte while every object stream holds fewer than 256.
    const int third_width = kObjectsPerStream < 256 ? 1 : 2;
    const std::size_t columns = 1 + static_cast<std::size_t>(width) + static_cast<std::size_t>(third_width);
    std::string rows, above(columns, '\0'), current;
    const auto row = [&](int type, std::uint64_t second, int third) {
      current.clear();
      current += static_cast<char>(type);
      for (int b = width - 1; b >= 0; --b) current += static_cast<char>((second >> (8 * b)) & 0xFF);
      for (int b = third_width - 1; b >= 0; --b) current += static_cast<char>((third >> (8 * b)) & 0xFF);
      // Filter byte 2 marks an "Up" row. With a 3-byte offset, object 1 at 15 after the zero row
      // is stored as 2, 1, 0, 0, 15, 0.
      rows += '\x02';
      for (std::size_t i = 0; i < columns; ++i) rows += static_cast<char>(current[i] - above[i]);
      above.swap(current);
    };
    row(0, 0, 0);
    for (std::size_t n = 1; n < places_.size(); ++n) {
      const Place& p = places_[n];
      if (p.stream != 0) {
        row(2, static_cast<std::uint64_t>(p.stream), p.index);
      } else {
        row(1, p.offset, 0);
      }
    }
    std::string data;
    Pl_String into("cross-reference stream", nullptr, data);
    Pl_Flate flate("compress", &into, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<unsigned char const*>(rows.data()), rows.size());
    flate.finish();
    const std::string id = file_id();
    append(std::to_string(number) + " 0 obj\n<< /Type /XRef " + trailer_keys(root, info, id) + " /W [1 " +
           std::to_string(width) + " " + std::to_string(third_width) + "] /Filter /FlateDecode /DecodeParms << /Columns " + std::to_string(columns) +
           " /Predictor 12 >> /Length " + std::to_string(data.size()) +
           " >>\nstream\n");
    out_.insert(out_.end(), data.begin(), data.end());
    append("\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  } else {
    const std::uint64_t xref = out_.size();
    append("xref\n0 " + std::to_string(places_.size()) + "\n0000000000 65535 f \n");
    char entry[32];
    for (std::size_t n = 1; n < places_.size(); ++n) {
      // Each entry is exactly 20 bytes, as the table format requires: the blank before the newline
      // is part of the line end.
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(places_[n].offset));
      append(entry);
    }
    append("trailer\n<< " + trailer_keys(root, info, file_id()) + " >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n");
  }
  // Only the constructor writes a header, so one PdfOutput yields one file.
  bridge::Bytes done = std::move(out_);
  out_.clear();
  places_.assign(1, Place{});
  return done;
}

}  // namespace folvane::merge
