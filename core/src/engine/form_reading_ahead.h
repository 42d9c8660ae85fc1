// The qpdf reading an open makes of a form (form_reading.h), made on a
// thread of its own while the engine thread has PDFium count the
// signatures: neither reading waits for the other. The open waits for it
// before it sets up PDFium's form, so all of it stays part of the open.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "lock/distinct_signatures.h"

namespace folvane::engine {

struct FormAnswers {
  bool too_long = false;                                  // FormReading::too_long
  std::optional<lock::DistinctSignatures> signatures;     // FormReading::signature_fields
};

// The answers for `file` read with `password`, on this thread.
FormAnswers read_form_answers(std::span<const std::uint8_t> file, const std::optional<std::string>& password);

class FormReadingAhead {
 public:
  // Starts reading `file`, which must stay where it is until take() has
  // returned; read at once when no thread can be started.
  FormReadingAhead(std::span<const std::uint8_t> file, std::optional<std::string> password);
  FormReadingAhead(const FormReadingAhead&) = delete;
  FormReadingAhead& operator=(const FormReadingAhead&) = delete;
  ~FormReadingAhead();

  // The answers; call once. A reading its thread has not begun yet is made
  // here, so a busy machine that is slow to start the thread does not hold
  // the open.
  FormAnswers take();

 private:
  void read_unless_begun();

  std::span<const std::uint8_t> file_;
  std::optional<std::string> password_;
  FormAnswers answers_;
  std::atomic<bool> begun_{false};
  std::thread thread_;
};

}  // namespace folvane::engine
