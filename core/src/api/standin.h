// Shared by the stand-in bodies of modules that have not landed yet.
#pragma once

#include "bridge/bodies.h"

namespace folvane::api {

inline ErrorText unavailable() { return fail("niet beschikbaar"); }

}  // namespace folvane::api
