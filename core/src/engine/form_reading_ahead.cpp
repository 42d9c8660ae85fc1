#include "engine/form_reading_ahead.h"

#include <exception>
#include <system_error>
#include <utility>

#include "engine/form_reading.h"

namespace folvane::engine {

FormAnswers read_form_answers(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  FormAnswers answers;
  // Memory running out here leaves the answers of a file qpdf cannot read:
  // PDFium gets its form and is asked for each signature.
  try {
    FormReading form(file, password);
    answers.too_long = form.too_long();
    answers.signatures = form.signature_fields();
  } catch (const std::exception&) {
    answers = FormAnswers{};
  }
  return answers;
}

FormReadingAhead::FormReadingAhead(std::span<const std::uint8_t> file, std::optional<std::string> password)
    : file_(file), password_(std::move(password)) {
  try {
    thread_ = std::thread([this] { answers_ = read_form_answers(file_, password_); });
  } catch (const std::system_error&) {
    answers_ = read_form_answers(file_, password_);
  }
}

FormReadingAhead::~FormReadingAhead() {
  if (thread_.joinable()) thread_.join();
}

FormAnswers FormReadingAhead::take() {
  if (thread_.joinable()) thread_.join();
  return std::move(answers_);
}

}  // namespace folvane::engine
