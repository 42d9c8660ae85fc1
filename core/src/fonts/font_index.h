// The process-wide index of the installed TrueType and OpenType font files:
// built on the first lookup, kept in memory until it is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_key.h"

namespace folvane::fonts {

// The best font file for a PostScript name (when its key is not empty), else
// for a family in the wanted style; nothing when the family is not indexed.
// Builds the index first when it is absent. Safe from any thread; holds the
// index's lock for the whole call.
std::optional<IndexedFont> font_index(std::string_view name, std::string_view family, bool bold, bool italic);

// font_index, and when the family is not indexed, the best file of the
// first indexed family that fontconfig's configuration names in its place
// (configured_aliases); nothing when none is.
std::optional<IndexedFont> font_index_or_alias(std::string_view name, std::string_view family, bool bold,
                                               bool italic);

// Drops the index: the next lookup walks the folders again.
void drop_font_index();

// Sets the user font folder (stored as given) and drops the index.
void set_user_font_folder(std::string folder);

// The lookup itself over a built index.
std::optional<IndexedFont> find_in_index(const std::vector<IndexedFont>& index, std::string_view name,
                                         std::string_view family, bool bold, bool italic);

// Builds an index from the start folders, in walk order.
std::vector<IndexedFont> build_font_index(const std::optional<std::string>& user_folder);

}  // namespace folvane::fonts
