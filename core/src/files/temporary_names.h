// The temporary files that writes put beside their target: their names, and
// the clearing of those that a process ending mid-write left behind.
#pragma once

#include <cstddef>
#include <string>

namespace folvane::files {

// A temporary file is named kTemporaryPrefix followed by kTemporaryLetters
// random letters: short whatever the target's name, so that every name the
// file system allows can be written, and in the target's own folder, so that
// the rename stays on one volume.
inline constexpr const char* kTemporaryPrefix = ".folvane-tmp-";
inline constexpr std::size_t kTemporaryLetters = 10;

// A new temporary name in `folder` (a path; "." for the working folder).
std::string temporary_name(const std::string& folder);

// Removes from the folder of `target` the temporary files that earlier
// writes left behind: regular files of this user that no write holds (each
// write keeps a lock on its temporary file while it runs) and that were not
// touched for a minute. Earlier versions named them after their target: the
// target with its extension replaced by "pdf.folvane-tmp", "-" and 16
// hexadecimal digits; those of `target` go as well.
void remove_stale_temporaries(const std::string& target);

// Takes the lock that keeps remove_stale_temporaries from the temporary file
// open as `fd`.
void hold_temporary(int fd);

}  // namespace folvane::files
