// The program folder's core library exports its twelve entry points and no
// other function or object, as the dynamic linker sees it (`nm -D`).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The defined dynamic symbols with their nm type letter, e.g. "T core_vec_new".
std::set<std::string> definedDynamicSymbols(const std::string& library) {
  std::set<std::string> symbols;
  const std::string command = "nm -D --defined-only '" + library + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) {
      symbols.insert(std::string("unreadable: ") + line);
      continue;
    }
    // Version definitions are absolute symbols, not code or data. Every
    // other defined entry counts, local ones too: the dynamic symbol table
    // should name nothing but the entry points.
    if (type == "A") continue;
    symbols.insert(type + " " + name);
  }
  if (pclose(pipe) != 0) symbols.insert("nm failed");
  return symbols;
}

TEST(CoreExports, OnlyTheTwelveEntryPoints) {
  const std::set<std::string> expected = {
      "T core_content_hash",     "T core_create_shutdown_callback", "T core_deliver_callback_output",
      "T core_dispatch_async",   "T core_dispatch_sync",            "T core_free_posted_bytes",
      "T core_free_sync_result", "T core_init_post_api",            "T core_store_post_function",
      "T core_vec_free",         "T core_vec_new",                  "T core_vec_resize",
  };
  EXPECT_EQ(definedDynamicSymbols(FOLVANE_CORE_LIBRARY), expected);
}

}  // namespace
