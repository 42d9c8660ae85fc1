// What the updates after a signed revision may have changed in the drawing
// of the pages, as the objects tell: which pages reach an object that is
// new or differs from the revision's, and the rectangles of the signature
// widgets that later signatures added. Read with qpdf; the pages themselves
// are then drawn and compared (drawn_revision_check.h), which decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace folvane::lock {

// A widget of a later signature's field: its page (from 0) and its /Rect
// in the page's default user space.
struct SignedWidget {
  int page = 0;
  std::array<double, 4> rect{};
};

struct DrawnChanges {
  // The pages (from 0) that reach a changed or new object; nothing when
  // the comparison cannot tell which pages a change reaches (a change
  // outside the pages, such as the form's default resources or the
  // document's layers, a page tree that differs, a file qpdf cannot read):
  // every page must then be judged.
  std::optional<std::set<int>> touched;
  // For each later signature asked about, the widgets of its field that
  // the revision did not have, as the revision the signature covers shows
  // them. Empty for one whose field cannot be found.
  std::vector<std::vector<SignedWidget>> later_widgets;
};

// `file[0, revision_end)` against the whole file. `later` are the byte
// ranges of signatures whose revisions end after `revision_end`, each with
// the end of the revision it covers.
struct LaterSignature {
  std::vector<std::int64_t> byte_range;
  std::size_t end = 0;
};
DrawnChanges drawn_changes(std::span<const std::uint8_t> file, std::size_t revision_end,
                           const std::vector<LaterSignature>& later);

}  // namespace folvane::lock
