// The qpdf reading an open makes of a form (form_reading.h), made on a
// thread of its own while the engine thread has PDFium count the
// signatures: neither reading waits for the other. The signature values it
// meets are checked meanwhile on a further thread, the first as soon as the
// first field naming it is read. The open waits for the answers before it
// sets up PDFium's form, but not for the reading to be freed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/distinct_signatures.h"
#include "lock/signatures_checked_ahead.h"

namespace folvane::engine {

struct FormAnswers {
  bool too_long = false;                                  // FormReading::too_long
  std::optional<lock::DistinctSignatures> signatures;     // FormReading::signature_fields
};

// The answers for `file` read with `password`, on this thread.
FormAnswers read_form_answers(std::span<const std::uint8_t> file, const std::optional<std::string>& password);

class FormReadingAhead {
 public:
  // Starts reading `file`, which must stay where it is until this is
  // destroyed; read at once when no thread can be started.
  FormReadingAhead(std::span<const std::uint8_t> file, std::optional<std::string> password);
  FormReadingAhead(const FormReadingAhead&) = delete;
  FormReadingAhead& operator=(const FormReadingAhead&) = delete;
  // Waits for the answers unless taken; the reading is freed on its own
  // thread, which is joined later (util/joined_later.h).
  ~FormReadingAhead();

  // The answers; call once. A reading its thread has not begun yet is made
  // here, so a busy machine that is slow to start the thread does not hold
  // the open.
  FormAnswers take();

  // One record per value, as lock::signature_list(values, file) makes them,
  // from the checks made meanwhile; call once, after take().
  bridge::List<bridge::PdfSignatureInfo> records(const std::vector<lock::RawSignature>& values);

 private:
  struct Reading;

  lock::SignaturesCheckedAhead checks_;
  std::shared_ptr<Reading> reading_;
  std::thread thread_;
};

}  // namespace folvane::engine
