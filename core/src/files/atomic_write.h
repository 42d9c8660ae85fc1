// Writing a user's file so that it is never left half-written: the bytes go
// to a new, uniquely named temporary file beside the target, are flushed to
// disk and then renamed over the target; the folder is flushed after the
// rename. On any failure the temporary file is removed and the target keeps
// its old content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine_error.h"

namespace folvane::files {

// The temporary name's stem: the target with its extension replaced by
// "pdf.folvane-tmp" (report.pdf and report both give report.pdf.folvane-tmp;
// a leading dot does not start an extension). The file written is this stem
// followed by "-" and a random suffix, so no two writes share it.
std::string temporary_stem(const std::string& target);

// A target that is a symbolic link is written through: the file it points
// to is replaced and the link stays. The target's permission bits are kept,
// and its owner and group as far as the caller may set them; a new file
// gets 0666 less the umask. An existing target that may not be written is
// refused and left as it is. Two writes of one path in this process run one
// after the other. Failures are file errors whose text is
// the system's message followed by " (os error N)".
std::optional<engine::EngineError> atomic_write(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace folvane::files
