// What the engine thread does for each command.
#pragma once

#include "engine/document_table.h"
#include "engine/engine_command.h"

namespace folvane::engine {

// Runs one command to completion and sends its reply, if it has one. Never
// throws: a failure inside a command becomes its error reply.
void execute_command(const Pdfium& api, DocumentTable& table, EngineCommand&& command) noexcept;

// Runs `body` and turns an exception escaping it into an EngineError, so a
// failure always reaches the requester as an answer.
template <class F>
auto guarded(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return EngineError::engine("onvoldoende geheugen");
  } catch (const std::exception& e) {
    return EngineError::engine(std::string("interne fout: ") + e.what());
  } catch (...) {
    return EngineError::engine("interne fout");
  }
}

}  // namespace folvane::engine
