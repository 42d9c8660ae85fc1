// Escape in the viewer does the first of an ordered list of steps that
// applies, and nothing more. Each part of the viewer adds its own step at its
// rank; the viewer itself owns the last two (leave when reading, else back to
// the read tool).
#pragma once

#include <functional>
#include <vector>

namespace folvane::app {

enum class EscapeRank {
  stopTyping = 10,          // typing in a pending text box
  stopTextEdit = 20,        // editing existing text in place
  disarm = 30,              // an item armed for placement
  clearPlacement = 40,      // a selected pending placement
  clearComment = 50,        // a selected comment
  clearTextSelection = 60,  // a text selection
  closeSearch = 70,         // the open search panel
  leave = 80,               // the read tool: leave the viewer
  backToRead = 90,          // any other tool: back to the read tool
};

class EscapeChain {
 public:
  // A step answers whether it applied (and acted).
  using Step = std::function<bool()>;

  // Steps of equal rank run in the order they were added.
  void add(EscapeRank rank, Step step);
  // Runs steps in rank order until one applies; answers whether one did.
  bool run() const;

 private:
  std::vector<std::pair<EscapeRank, Step>> steps_;
};

}  // namespace folvane::app
