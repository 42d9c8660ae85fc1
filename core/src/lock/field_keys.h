// The keys a walk of the form reads from each field, /FT, /V and /Kids,
// read straight from the bytes of a plain field object: qpdf builds every
// object it reads in full, which for a form of thousands of fields is most
// of an open. Only an object whose bytes leave no doubt is read this way
// (an uncompressed dictionary at its cross-reference offset under its own
// number, plain names, references and lists of references for these keys,
// nothing qpdf would warn about); any other, and every object once qpdf has
// warned about anything in the file, is left to qpdf, so the walk reads the
// same keys either way.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <span>

namespace folvane::lock {

class FieldKeys {
 public:
  // `file` is what `pdf` was read from and must stay where it is meanwhile.
  FieldKeys(QPDF& pdf, std::span<const std::uint8_t> file);

  // `field` as qpdf would read it for these keys: a direct dictionary of
  // just those it holds, or `field` itself when it is left to qpdf.
  QPDFObjectHandle of(QPDFObjectHandle field);

 private:
  QPDF& pdf_;
  std::span<const std::uint8_t> file_;
  std::map<QPDFObjGen, QPDFXRefEntry> xref_;
  bool plain_ = false;  // whether objects may still be read here
};

}  // namespace folvane::lock
