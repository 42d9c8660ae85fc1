#include "engine/engine_loop.h"

#include <mutex>

#include "engine/command_execution.h"
#include "engine/document_table.h"
#include "util/thread_heap.h"

namespace folvane::engine {

std::size_t next_command_index(const std::deque<EngineCommand>& queue) {
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (std::holds_alternative<RenderPage>(queue[i])) return i;
  }
  return 0;
}

void engine_loop(const Pdfium& api, CommandChannel& channel) {
  DocumentTable table;
  std::deque<EngineCommand> queue;
  while (channel.receive_into(queue)) {
    const auto at = queue.begin() + static_cast<std::ptrdiff_t>(next_command_index(queue));
    EngineCommand command = std::move(*at);
    queue.erase(at);
    // A heap the last jobs added is opened before the next one that is not
    // a page's picture (those come many to a scroll, and a look at the
    // mappings costs a fraction of a millisecond).
    if (!std::holds_alternative<RenderPage>(command)) util::open_later_thread_heaps();
    std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
    execute_command(api, table, std::move(command));
  }
  std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
  table.clear();
}

}  // namespace folvane::engine
