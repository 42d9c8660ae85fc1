// Stand-ins until this module lands: fallible functions answer "niet
// beschikbaar", the others their neutral value.
#include "api/standin.h"

namespace folvane::api {

Outcome<Opt<u32>> pdf_print(u32, Str) { return unavailable(); }

}  // namespace folvane::api
