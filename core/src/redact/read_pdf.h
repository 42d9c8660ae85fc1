// The reading of the file a redaction hands from one step to the next
// (contentcut/qpdf_reading.h).
#pragma once

#include "contentcut/qpdf_reading.h"

namespace folvane::redact {

using contentcut::QpdfReading;
using contentcut::ReadPdf;

}  // namespace folvane::redact
