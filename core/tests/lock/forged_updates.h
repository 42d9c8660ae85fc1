// Updates that a forger appends to a signed file so that one reader sees
// the signed page and another the forged one: an object redefined under
// another generation, a cross-reference section that lists an object twice,
// and an object stream whose header lists an object twice.
#pragma once

#include <string>

#include "pdf_updates.h"

namespace folvane::test {

// `pdf` with an update that defines object `number` under `generation`
// ("number generation obj") with `body`.
Octets redefined_under_generation(const Octets& pdf, int number, int generation, const std::string& body);

// `pdf` with an update whose one cross-reference table lists object
// `number` twice: first where the file has it now, last at `body`, which
// the update holds.
Octets listed_twice(const Octets& pdf, int number, const std::string& body);

// `pdf` with an update in a cross-reference stream that places object
// `number` in a new object stream whose header lists it twice: `first` at
// index 0, `second` at index 1. `extra` becomes object 42 of the update.
Octets in_object_stream_twice(const Octets& pdf, int number, const std::string& first, const std::string& second,
                              const std::string& extra);

}  // namespace folvane::test
