/*
 * Checks that one Escape press makes a single step act, and that repeated presses work through
 * what is left. Steps are callables added under a rank; each returns true if it acted, and run
 * stops at the first true. The steps share state through captured locals, so what one press
 * changes decides which step the next press reaches.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/viewer/escape_chain.h"

namespace folvane::app {
namespace {

// Escape does the first step that applies, whatever order the steps were
// added in, and nothing more.
TEST(EscapeChain, FirstApplyingStepByRankActsAlone) {
  struct Case {
    const char* name;
    bool typing, selection, searchOpen, readTool;
    const char* acted;
  } cases[] = {
      {"typing wins over everything", true, true, true, true, "stopTyping"},
      {"a text selection before the search", false, true, true, true, "clearTextSelection"},
      {"the open search", false, false, true, true, "closeSearch"},
      {"read tool with nothing else: leave", false, false, false, true, "leave"},
      {"another tool: back to read", false, false, false, false, "backToRead"},
  };
  for (const auto& c : cases) {
    std::string acted;
    EscapeChain chain;
    // A chain that went on after an acting step would join two names, such as "closeSearchleave",
    // and fail the comparison.
    auto step = [&acted](const char* name, bool applies) {
      return [&acted, name, applies] {
        if (applies) acted += name;
        return applies;
      };
    };
    // Added first although it ranks last and always applies: a chain that kept insertion order
    // would report backToRead in every case.
    chain.add(EscapeRank::backToRead, step("backToRead", true));
    chain.add(EscapeRank::leave, step("leave", c.readTool));
    chain.add(EscapeRank::closeSearch, step("closeSearch", c.searchOpen));
    chain.add(EscapeRank::stopTyping, step("stopTyping", c.typing));
    chain.add(EscapeRank::clearTextSelection, step("clearTextSelection", c.selection));
    EXPECT_TRUE(chain.run()) << c.name;
    EXPECT_EQ(acted, c.acted) << c.name;
  }
  EXPECT_FALSE(EscapeChain().run());
}

// Comment tool with a selected comment: clear it, then back to read, then leave.
TEST(EscapeChain, RepeatedEscapeWalksDownTheChain) {
  bool commentSelected = true;
  bool readTool = false;
  std::string log;
  EscapeChain chain;
  chain.add(EscapeRank::clearComment, [&] {
    if (!commentSelected) return false;
    commentSelected = false;
    log += "comment ";
    return true;
  });
  // Declines on the second run because readTool is still false, so backToRead acts and sets it;
  // the third run then stops here.
  chain.add(EscapeRank::leave, [&] {
    if (!readTool) return false;
    log += "leave";
    return true;
  });
  chain.add(EscapeRank::backToRead, [&] {
    readTool = true;
    log += "read ";
    return true;
  });
  chain.run();
  chain.run();
  chain.run();
  EXPECT_EQ(log, "comment read leave");
}

}  // namespace
}  // namespace folvane::app
