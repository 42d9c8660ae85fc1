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
    thread_ = std::thread([this] { read_unless_begun(); });
  } catch (const std::system_error&) {
    read_unless_begun();
  }
}

FormReadingAhead::~FormReadingAhead() {
  if (thread_.joinable()) thread_.join();
}

void FormReadingAhead::read_unless_begun() {
  if (!begun_.exchange(true)) answers_ = read_form_answers(file_, password_);
}

FormAnswers FormReadingAhead::take() {
  read_unless_begun();
  if (thread_.joinable()) thread_.join();
  return std::move(answers_);
}

}  // namespace folvane::engine
