// Whether the updates appended after a revision of a file change nothing
// but what signing adds: signature fields signed in their own update and
// their widgets, empty signature fields that show nothing, the form's
// /Fields, /SigFlags and fonts of its /DR, the document information's
// /ModDate and /Producer, the document security store (/DSS, with its
// /Extensions entry) and document timestamps. A signature over that
// revision then still vouches for what the file shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace folvane::lock {

enum class LaterUpdates {
  signingOnly,  // every object the file shows is the revision's, or one signing adds
  changed,      // an object the file shows was added, changed or removed
  unreadable,   // the revision or the file cannot be read without repair
  ambiguous,    // an update can be read in more than one way (update_readings.h):
                // what it shows depends on the reader, whatever it shows
};

// Compares the revision `file[0, revision_end)` with the whole file: every
// object reachable from the file's trailer, except through signature fields
// and widgets and the /DSS, must be the revision's as it was, or be the
// catalog, the form dictionary or a page changed only in the entries signing
// adds, with the form's fields keeping every entry they had, the pages'
// annotations keeping theirs first and in their order, and both adding only
// signature fields and widgets. Fields signed in the revision keep what
// their widgets show (/Rect, /AP, /AS, /F, /MK).
LaterUpdates later_updates(std::span<const std::uint8_t> file, std::size_t revision_end);

}  // namespace folvane::lock
