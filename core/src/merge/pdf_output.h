// A PDF file written object by object straight into its bytes, so that a
// merge of many pages never holds every page it wrote as objects: a value is
// written once its references have numbers, and only those numbers are kept.
// Names are written as PDF spells them (name_spelling), stream data as it is
// stored (data stored without a filter is compressed unless the layout says
// otherwise), the cross-reference table and the trailer last. With object
// streams, every object that is no stream goes into an object stream of at
// most 100 objects and the cross-reference data is a stream. Nothing is
// encrypted.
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

  struct Layout {
    bool object_streams = false;      // else a cross-reference table
    bool compress_unfiltered = true;  // stream data stored without a filter
    std::string version = "1.7";      // the header's
    // A stream's /Length is exact: readers need no end of line before
    // "endstream", and a file of many streams is smaller without it.
    bool end_of_line_before_endstream = true;
  };

  PdfOutput();
  explicit PdfOutput(Layout layout);

  // A new object number, to be written later (write, write_text).
  int reserve();

  // Writes object `number`: the value `object` holds (an indirect object's
  // own value: a dictionary, an array, a scalar or a stream), its references
  // numbered by `numbering`. A dictionary gets `extra` (entries written out,
  // e.g. "/Parent 2 0 R") after its own keys.
  void write(int number, QPDFObjectHandle object, const Numbering& numbering, const std::string& extra = {});
  // Writes object `number` as a copy of object `of`, written before, which
  // is no stream (a layout without object streams only).
  void write_copy(int number, int of);
  // Writes object `number` as the text given ("<< /Type /Pages ... >>").
  void write_text(int number, const std::string& text);

  // The whole file, `root` being the catalog's number and `info` (0: none)
  // the document information's; a number reserved but not written is
  // written as null first. The output is left empty.
  bridge::Bytes finish(int root, int info = 0);

  // The bytes written so far.
  std::size_t size() const { return out_.size(); }
  // Room for a file of `bytes` bytes at once, so that a growing file is
  // never copied to a larger buffer; room not written costs nothing.
  void reserve_bytes(std::size_t bytes) { out_.reserve(bytes); }

 private:
  // Where an object is: at an offset of the file, or by its index in an
  // object stream (`stream` 0 until that stream is written).
  struct Place {
    std::uint64_t offset = 0;
    int stream = 0, index = -1;
    bool written() const { return offset != 0 || index >= 0; }
  };

  // Throws unless `number` is reserved and not written yet.
  void check_unwritten(int number) const;
  void begin(int number);
  void append(const std::string& text);
  void append_value(QPDFObjectHandle value, const Numbering& numbering, const std::string& extra);
  // Object `number` with the text written by `body` between its start and
  // its end, in the file or in the object stream being filled.
  template <class Body>
  void write_object(int number, Body body);
  void write_object_stream();
  std::string trailer_keys(int root, int info, const std::string& id) const;
  std::string file_id() const;

  Layout layout_;
  bridge::Bytes out_;
  std::vector<Place> places_;  // by number
  // The object stream being filled: its objects' numbers and their text.
  std::vector<int> packed_;
  std::string packed_offsets_, packed_text_;
  std::string* into_ = nullptr;  // where append writes: the packed text, or the file when null
};

}  // namespace folvane::merge
