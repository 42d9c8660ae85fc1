// Asking the user for a PIN or password through pinentry, the desktop's
// prompt program, over its Assuan pipe: pinentry-gnome3 when it is on PATH,
// else another installed variant. The answer is wiped when it is dropped.
#pragma once

#include <string>

namespace folvane::certstore {

struct PinAnswer {
  enum class Kind { pin, cancelled, unavailable } kind = Kind::unavailable;
  std::string pin;
  PinAnswer() = default;
  PinAnswer(const PinAnswer&) = delete;
  PinAnswer& operator=(const PinAnswer&) = delete;
  PinAnswer(PinAnswer&&) = default;
  PinAnswer& operator=(PinAnswer&&) = default;
  ~PinAnswer();
};

// `description` says what the PIN unlocks; `error` (may be empty) says why
// the prompt is shown again.
PinAnswer ask_pin(const std::string& description, const std::string& error);

}  // namespace folvane::certstore
