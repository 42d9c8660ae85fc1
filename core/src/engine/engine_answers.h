// Engine work whose answer nobody waits for: the job's result goes to a
// continuation that runs on the engine thread right after the job, so no
// thread sits blocked on the reply. For the bridge's quickest calls (the
// search of one page), where waking a waiting thread costs as much as the
// work itself.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/engine_requests.h"

namespace folvane::engine {

// Calls `then(Result<T>&&)` exactly once: with the first answer given, or,
// when none was given by the time it goes, "geen antwoord van engine" (the
// engine dropped the command unanswered).
template <class T, class Then>
class OnceAnswer {
 public:
  explicit OnceAnswer(Then then) : then_(std::move(then)) {}
  OnceAnswer(const OnceAnswer&) = delete;
  OnceAnswer& operator=(const OnceAnswer&) = delete;
  ~OnceAnswer() { answer(EngineError::engine("geen antwoord van engine")); }

  void answer(Result<T>&& result) noexcept {
    if (!then_) return;
    Then then = std::move(*then_);
    then_.reset();
    try {
      then(std::move(result));
    } catch (...) {
    }
  }

 private:
  std::optional<Then> then_;
};

// with_document whose answer goes to then(Result<T>&&): on the engine thread
// after the job, or on the calling thread when the engine refuses the
// command (not started, stopped). Returns at once.
template <class F, class Then>
void with_document_then(u32 doc, F&& job, Then&& then) {
  using R = std::invoke_result_t<F&, EngineDoc&, const Pdfium&>;
  static_assert(ResultTraits<R>::value, "a job answers a Result<T>");
  using T = typename ResultTraits<R>::value_type;
  auto answer = std::make_shared<OnceAnswer<T, std::decay_t<Then>>>(std::forward<Then>(then));
  auto refused = send_command(EngineCommand(RunJob{
      doc, make_job([doc, body = std::forward<F>(job), answer](EngineDoc* d, const Pdfium& api) mutable {
        answer->answer(guarded([&]() -> R {
          if (!d) return EngineError::unknown_document(doc);
          return body(*d, api);
        }));
      })}));
  if (refused) answer->answer(std::move(*refused));
}

}  // namespace folvane::engine
