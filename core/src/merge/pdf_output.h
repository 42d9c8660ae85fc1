// A PDF file written object by object straight into its bytes, so that a
// merge of many pages never holds every page it wrote as objects: a value is
// written once its references have numbers, and only those numbers are kept.
// Names are written as PDF spells them (name_spelling), stream data as it is
// stored (data stored without a filter is compressed), the cross-reference
// table and the trailer last. Nothing is encrypted; no /Info is written.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::merge {

class PdfOutput {
 public:
  // The number written for a reference met in a value; 0 writes null.
  using Numbering = std::function<int(QPDFObjectHandle reference)>;

  PdfOutput();

  // A new object number, to be written later (write, write_text).
  int reserve();

  // Writes object `number`: the value `object` holds (an indirect object's
  // own value: a dictionary, an array, a scalar or a stream), its references
  // numbered by `numbering`. A dictionary gets `extra` (entries written out,
  // e.g. "/Parent 2 0 R") after its own keys.
  void write(int number, QPDFObjectHandle object, const Numbering& numbering, const std::string& extra = {});
  // Writes object `number` as a copy of object `of`, written before, which
  // is no stream.
  void write_copy(int number, int of);
  // Writes object `number` as the text given ("<< /Type /Pages ... >>").
  void write_text(int number, const std::string& text);

  // The whole file, `root` being the catalog's number; a number reserved but
  // not written is written as null first. The output is left empty.
  bridge::Bytes finish(int root);

 private:
  void begin(int number);
  void append(const std::string& text);
  void append_value(QPDFObjectHandle value, const Numbering& numbering, const std::string& extra);

  bridge::Bytes out_;
  std::vector<std::uint64_t> offsets_;  // by number; 0: not written yet
};

}  // namespace folvane::merge
