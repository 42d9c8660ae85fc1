/*
 * Answers font lookups from one process-wide list that is built on first use. font_index takes the
 * lock, builds the list when it is absent and searches it with find_in_index; font_index_or_alias
 * repeats that search for each configured alias. drop_font_index and set_user_font_folder clear
 * the list under the same lock, so the next lookup builds it anew.
 */
#include "fonts/font_index.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "fonts/font_face_reader.h"
#include "fonts/font_folders.h"

namespace folvane::fonts {
namespace {

struct FontState {
  std::mutex mu;
  std::optional<std::string> user_folder;
  // Unset means not built yet. A built index without fonts is still set, so an empty result does
  // not cause a new walk at each lookup.
  std::optional<std::vector<IndexedFont>> index;
};

FontState& font_state() {
  static FontState state;
  return state;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::vector<IndexedFont> build_font_index(const std::optional<std::string>& user_folder) {
  std::vector<IndexedFont> index;
  const auto add = [&](const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return;
    if (auto font = read_font_face(*bytes, path)) index.push_back(std::move(*font));
  };
  // The user font folder first, as the walk of all would take it, but only
  // with the files its user put there.
  if (user_folder) walk_own_font_files(*user_folder, add);
  // nullopt leaves the user folder out of this walk, since the line above has already taken it
  // under the stricter rules.
  walk_font_files(start_folders(std::nullopt), add);
  return index;
}

std::optional<IndexedFont> find_in_index(const std::vector<IndexedFont>& index, std::string_view name,
                                         std::string_view family, bool bold, bool italic) {
  // A name that reduces to an empty key would match the fonts that have no PostScript name, so it
  // is skipped.
  if (const std::string key = font_key(name); !key.empty()) {
    for (const IndexedFont& f : index) {
      if (font_key(f.postscript_name) == key) return f;
    }
  }
  const std::string family_key = font_key(family);
  const IndexedFont* best = nullptr;
  std::uint32_t best_score = 0;
  for (const IndexedFont& f : index) {
    if (font_key(f.family) != family_key) continue;
    const std::uint32_t score = font_score(bold, italic, f);
    // The strict comparison keeps the earlier font on a tie, so walk order decides and the user's
    // own folder wins.
    if (!best || score < best_score) {
      best = &f;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  // Returns a copy, which stays valid after the index is dropped.
  return *best;
}

std::optional<IndexedFont> font_index(std::string_view name, std::string_view family, bool bold, bool italic) {
  FontState& state = font_state();
  std::lock_guard<std::mutex> lock(state.mu);
  // Built while the lock is held: other lookups wait for this walk instead of starting their own.
  if (!state.index) state.index = build_font_index(state.user_folder);
  return find_in_index(*state.index, name, family, bold, italic);
}

std::optional<IndexedFont> font_index_or_alias(std::string_view name, std::string_view family, bool bold,
                                               bool italic) {
  if (auto found = font_index(name, family, bold, italic)) return found;
  if (font_key(family).empty()) return std::nullopt;
  for (const std::string& alias : configured_aliases(family)) {
    // font_index locks anew for each call and the mutex is not recursive, so this function must
    // not hold the lock itself.
    if (auto found = font_index("", alias, bold, italic)) return found;
  }
  return std::nullopt;
}

void drop_font_index() {
  FontState& state = font_state();
  std::lock_guard<std::mutex> lock(state.mu);
  state.index.reset();
}

void set_user_font_folder(std::string folder) {
  FontState& state = font_state();
  std::lock_guard<std::mutex> lock(state.mu);
  state.user_folder = std::move(folder);
  state.index.reset();
}

}  // namespace folvane::fonts
