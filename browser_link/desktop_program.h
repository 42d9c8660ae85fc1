#pragma once
// The desktop program beside the host, and its start as a process of its own.
#include <optional>
#include <string>

namespace folvane::browser_link {

// "Folvane" in the folder of the host's own executable (/proc/self/exe, which
// resolves links). Empty when that cannot be read: a bare name would start a
// program from the browser's working folder.
std::string desktopProgramPath();

// Whether the path names an existing regular file (links followed).
bool isRegularFile(const std::string& path);

// Starts program with argument as its only argument and does not wait for
// it: no shell, a new session (signals to the browser's process group or
// terminal miss it), default signal mask and dispositions, /dev/null on the
// standard streams, no other descriptor inherited, working folder the
// program's own. Returns the strerror text of a failed start.
std::optional<std::string> startDetached(const std::string& program, const std::string& argument);

}  // namespace folvane::browser_link
