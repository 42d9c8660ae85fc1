#include "merge/pdf_output.h"

#include <openssl/evp.h>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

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
  if (value.isBool() || value.isInteger() || value.isReal() || value.isString()) return value.unparse();
  return "null";
}

}  // namespace

PdfOutput::PdfOutput() : offsets_(1, 0) {
  append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

int PdfOutput::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void PdfOutput::begin(int number) {
  if (number <= 0 || static_cast<std::size_t>(number) >= offsets_.size() || offsets_[number] != 0) {
    throw std::logic_error("object " + std::to_string(number) + " is not reserved or written twice");
  }
  offsets_[number] = out_.size();
  append(std::to_string(number) + " 0 obj\n");
}

void PdfOutput::append(const std::string& text) { out_.insert(out_.end(), text.begin(), text.end()); }

void PdfOutput::write_text(int number, const std::string& text) {
  begin(number);
  append(text);
  append("\nendobj\n");
}

void PdfOutput::write_copy(int number, int of) {
  // A string is written with its line ends escaped: the first "endobj" on a
  // line of its own ends the object.
  static const std::string kEnd = "\nendobj\n";
  const std::size_t start = offsets_.at(of) + std::to_string(of).size() + 7;
  const auto end = std::search(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), kEnd.begin(), kEnd.end());
  const std::string body(out_.begin() + static_cast<std::ptrdiff_t>(start), end);
  write_text(number, body);
}

void PdfOutput::write(int number, QPDFObjectHandle object, const Numbering& numbering, const std::string& extra) {
  begin(number);
  if (!object.isStream()) {
    append_value(object, numbering, extra);
    append("\nendobj\n");
    return;
  }
  // The data as the document stores it (decrypted, still encoded); data
  // stored without a filter is compressed on the way.
  QPDFObjectHandle dict = object.getDict().shallowCopy();
  std::string data;
  Pl_String into("stream data", nullptr, data);
  bool read = false;
  if (unfiltered(dict)) {
    Pl_Flate flate("compress", &into, Pl_Flate::a_deflate);
    read = object.pipeStreamData(&flate, nullptr, 0, qpdf_dl_none, true, false);
    dict.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    dict.removeKey("/DecodeParms");
  } else {
    read = object.pipeStreamData(&into, nullptr, 0, qpdf_dl_none, true, false);
  }
  if (!read) throw std::runtime_error("de gegevens van object " + object.getObjGen().unparse(' ') + " kunnen niet worden gelezen");
  dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  append_value(dict, numbering, extra);
  append("\nstream\n");
  out_.insert(out_.end(), data.begin(), data.end());
  append("\nendstream\nendobj\n");
}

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

bridge::Bytes PdfOutput::finish(int root) {
  for (std::size_t n = 1; n < offsets_.size(); ++n) {
    if (offsets_[n] == 0) write_text(static_cast<int>(n), "null");
  }
  const std::uint64_t xref = out_.size();
  append("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
  char entry[32];
  for (std::size_t n = 1; n < offsets_.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[n]));
    append(entry);
  }
  // The file's identifier: a digest of what it holds.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(out_.data(), out_.size(), digest, &length, EVP_md5(), nullptr);
  std::string id = "<";
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(entry, sizeof entry, "%02x", digest[i]);
    id += entry;
  }
  id += ">";
  append("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) + " 0 R /ID [" +
         id + " " + id + "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  bridge::Bytes done = std::move(out_);
  out_.clear();
  offsets_.assign(1, 0);
  return done;
}

}  // namespace folvane::merge
