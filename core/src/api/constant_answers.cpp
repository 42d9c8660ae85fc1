// Functions that answer a constant: the certificate store, printing and text
// recognition are always present in this build.
#include "bridge/bodies.h"

namespace folvane::api {

bool cert_system_store_available() { return true; }
bool pdf_can_print() { return true; }
bool pdf_ocr_built_in() { return true; }

}  // namespace folvane::api
