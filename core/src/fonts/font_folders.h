// Where the font index looks for font files, and the walk through them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::fonts {

// The folders the walk starts from, in list order: fontconfig's configured
// font folders (read afresh, nothing scanned), those outside the home folder
// first, then those under it, then the user font folder when one is set.
// The walk takes the last first.
std::vector<std::string> start_folders(const std::optional<std::string>& user_folder);

// Depth first from the end of `folders`: each folder's entries in the order
// the file system lists them; a subfolder (links followed) is walked after
// the current folder, the last found first. Each directory is walked once
// (by device and inode), so link cycles end. Files whose extension is ttf or
// otf in any case go to `visit` with their path. Folders and entries that
// cannot be read are skipped.
void walk_font_files(std::vector<std::string> folders, const std::function<void(const std::string&)>& visit);

// The same walk through the program's own font folder, where only what its
// user put is taken: links are not followed, and a folder or file that
// another user owns is passed over, as is anything but a regular file.
void walk_own_font_files(const std::string& folder, const std::function<void(const std::string&)>& visit);

// The families fontconfig's configuration puts in place of `family`, in its
// order: the strong aliases that follow the family itself ("Nimbus Roman"
// for "Nimbus Roman No9 L", "Liberation Serif" for "Times New Roman").
// Its generic stand-ins (any sans or serif face), which follow them, are not
// listed. Empty when fontconfig has no configuration.
std::vector<std::string> configured_aliases(std::string_view family);

// Whether a file name's extension (after its last dot; a name whose only
// dot leads it has none) is ttf or otf in any ASCII case.
bool font_file_name(std::string_view name);

}  // namespace folvane::fonts
