// The engine thread's loop: take every waiting command, run the oldest
// waiting render first, else the oldest command.
#pragma once

#include <cstddef>
#include <deque>

#include "engine/command_channel.h"
#include "engine/engine_command.h"

namespace folvane::engine {

// The position in `queue` of the command to run next: the RenderPage nearest
// the front, else the front. The queue must not be empty.
std::size_t next_command_index(const std::deque<EngineCommand>& queue);

// Runs commands until the channel is closed, each under the PDFium lock;
// then drops every open document.
void engine_loop(const Pdfium& api, CommandChannel& channel);

}  // namespace folvane::engine
