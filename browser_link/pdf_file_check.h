#pragma once
// The checks of a path handed over by the browser, in their order: an
// absolute path, a file that opens, a regular file (no final symbolic link,
// folder, FIFO, socket or device), "%PDF-" in its first 1,024 bytes and a
// name ending in ".pdf", which is what the desktop program opens.
#include <optional>
#include <string>

namespace folvane::browser_link {

// The reply's error for the first check that fails, nothing when all pass.
std::optional<std::string> checkPdfFile(const std::string& path);

}  // namespace folvane::browser_link
