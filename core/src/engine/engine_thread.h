// Starting the engine thread "pdf-engine" and sending it commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/engine_command.h"
#include "engine/result.h"

namespace folvane::engine {

// The stack of the engine thread: PDFium recurses deeply on complex pages,
// and its page copy once or twice per object along a chain of references
// (about 300 bytes a level): a /Next chain of actions as long as the bound
// of navigation/walk_limits (100,000) takes some 30 MB. Only the part of
// the stack in use takes memory.
inline constexpr std::size_t kEngineStackBytes = std::size_t{256} << 20;

// Starts the engine once per process: binds PDFium (from `pdfium_folder`,
// the program folder, then the system's search), starts "pdf-engine" and
// waits until it reports its start. A call while a start is under way waits
// for it and answers its result; a call after a successful start answers
// success at once. A failed start leaves nothing behind, so a later call
// tries again.
Result<Unit> start_engine(const std::optional<std::string>& pdfium_folder);

// Whether the engine has started.
bool engine_running();

// Hands a command to the engine without waiting. NotStarted before a
// successful start, Engine "engine gestopt" when the engine thread has
// ended; the command is dropped then.
std::optional<EngineError> send_command(EngineCommand&& command);

}  // namespace folvane::engine
