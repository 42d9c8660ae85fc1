/*
 * Decides from the trailer, the catalog and the objects of an opened document whether it is
 * encrypted or signed.
 */
#include "compress/document_guards.h"

namespace folvane::compress {

bool is_encrypted(QPDF& pdf) { return pdf.getTrailer().hasKey("/Encrypt") || pdf.isEncrypted(); }

bool is_signed(QPDF& pdf) {
  QPDFObjectHandle catalog = pdf.getTrailer().getKey("/Root");
  if (!catalog.isDictionary()) return false;
  QPDFObjectHandle form = catalog.getKey("/AcroForm");
  if (!form.isDictionary()) return false;
  // /SigFlags counts only as stored: a reference to an integer is not one.
  QPDFObjectHandle flags = form.getKey("/SigFlags");
  // Only bit 0 decides here: a value of 3 counts as signed, while 2 falls through to the scan for
  // /Sig dictionaries.
  if (!flags.isIndirect() && flags.isInteger() && (flags.getIntValue() & 1) != 0) return true;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!object.isDictionary()) continue;
    QPDFObjectHandle type = object.getKey("/Type");
    if (type.isName() && type.getName() == "/Sig") return true;
  }
  return false;
}

}  // namespace folvane::compress
