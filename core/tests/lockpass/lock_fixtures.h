// Shared by the lock-pass tests: reading a written file back with qpdf.
#pragma once

#include <qpdf/QPDF.hh>

#include <memory>
#include <string>

#include "folvane/bridge/types.h"

namespace folvane::lock {

inline std::unique_ptr<QPDF> reread(const bridge::Bytes& bytes, const char* password = "") {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processMemoryFile("reread", reinterpret_cast<const char*>(bytes.data()), bytes.size(), password);
  return pdf;
}

// How many objects are dictionaries whose /FT is /Sig or whose /Type is /Sig.
inline int signature_objects(QPDF& pdf) {
  int n = 0;
  for (QPDFObjectHandle o : pdf.getAllObjects()) {
    if (!o.isDictionary()) continue;
    if (o.getKey("/FT").isNameAndEquals("/Sig") || o.getKey("/Type").isNameAndEquals("/Sig")) ++n;
  }
  return n;
}

}  // namespace folvane::lock
