#include "engine/engine_loop.h"

#include <chrono>
#include <mutex>

#include "engine/command_execution.h"
#include "engine/document_table.h"
#include "util/thread_heap.h"

namespace folvane::engine {
namespace {

// A job this long may have filled a heap.
constexpr std::chrono::milliseconds kLongJob{20};

}  // namespace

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
    // A heap a long job added is opened before the next job. A look at the
    // mappings costs a fraction of a millisecond, as much as a short job
    // itself (a page searched for the panel, a page's picture, which come
    // hundreds at a time); a heap fills in jobs that take longer.
    const bool picture = std::holds_alternative<RenderPage>(command);
    const auto started = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
      execute_command(api, table, std::move(command));
    }
    if (!picture && std::chrono::steady_clock::now() - started >= kLongJob) util::open_later_thread_heaps();
  }
  std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
  table.clear();
}

}  // namespace folvane::engine
