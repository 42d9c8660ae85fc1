// How far the core follows the structures a file can make as long as it
// likes. Every such walk goes by a list of work with a set of the objects
// it met, never by recursion; the counts here bound what a walk takes in,
// so that an absurd structure is refused in seconds instead of holding the
// engine for minutes and gigabytes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace folvane::navigation {

// Actions one document's links, outline items and open action reach
// through /Next, together.
inline constexpr std::size_t kMaxActions = 100'000;
// Items of one document's outline, at every level together.
inline constexpr std::size_t kMaxOutlineItems = 100'000;
// Entries (name and value) of one name tree, every leaf together.
inline constexpr std::size_t kMaxNameTreeEntries = 100'000;

// A structure past its bound; what() is the Dutch description for the user.
class StructureTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The count written the Dutch way, with a point between thousands.
std::string dutch_count(std::size_t n);

}  // namespace folvane::navigation
