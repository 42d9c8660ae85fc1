// Bridge body of printing: one print run on this pool worker, the
// application's modal dialog included.
#include "bridge/bodies.h"
#include "print/pdf_print.h"
#include "print/system_print_port.h"

namespace folvane::api {

Outcome<Opt<u32>> pdf_print(u32 doc, Str title) {
  print::SystemPrintPort port;
  return engine::to_outcome(print::pdf_print(doc, title, port));
}

}  // namespace folvane::api
