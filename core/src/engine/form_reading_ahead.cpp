#include "engine/form_reading_ahead.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/form_reading.h"
#include "util/joined_later.h"

namespace folvane::engine {
namespace {

// The reading's answers; `form` keeps the reading itself for freeing later.
// `checks`, when given, is handed each signature value as the reading meets it.
FormAnswers answers_of(std::span<const std::uint8_t> file, const std::optional<std::string>& password,
                       lock::SignaturesCheckedAhead* checks, std::unique_ptr<FormReading>& form) {
  FormAnswers answers;
  // Memory running out here leaves the answers of a file qpdf cannot read:
  // PDFium gets its form and is asked for each signature.
  try {
    form = std::make_unique<FormReading>(file, password);
    // The signature fields first: the check of the first value starts while
    // the rest of the tree is walked.
    const auto met = [checks](const lock::RawSignature& value) { checks->add(value); };
    answers.signatures = checks ? form->signature_fields(met) : form->signature_fields();
    answers.too_long = form->too_long();
  } catch (const std::exception&) {
    answers = FormAnswers{};
  }
  return answers;
}

}  // namespace

FormAnswers read_form_answers(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  std::unique_ptr<FormReading> form;
  return answers_of(file, password, nullptr, form);
}

// Shared by the open and the reading thread, which frees the reading after
// the open has taken the answers and may be gone.
struct FormReadingAhead::Reading {
  std::span<const std::uint8_t> file;
  std::optional<std::string> password;
  lock::SignaturesCheckedAhead* checks;
  std::atomic<bool> begun{false};
  std::mutex mutex;
  std::condition_variable done;
  bool answered = false;
  FormAnswers answers;

  void read_unless_begun() {
    if (begun.exchange(true)) return;
    std::unique_ptr<FormReading> form;
    FormAnswers read = answers_of(file, password, checks, form);
    std::lock_guard<std::mutex> lock(mutex);
    answers = std::move(read);
    answered = true;
    done.notify_all();
  }

  FormAnswers wait() {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return answered; });
    return std::move(answers);
  }
};

FormReadingAhead::FormReadingAhead(std::span<const std::uint8_t> file, std::optional<std::string> password)
    : checks_(file), reading_(std::make_shared<Reading>()) {
  reading_->file = file;
  reading_->password = std::move(password);
  reading_->checks = &checks_;
  try {
    thread_ = std::thread([reading = reading_] { reading->read_unless_begun(); });
  } catch (const std::system_error&) {
    reading_->read_unless_begun();
  }
}

FormReadingAhead::~FormReadingAhead() {
  // The reading hands values to checks_ until it has answered.
  reading_->read_unless_begun();
  reading_->wait();
  if (thread_.joinable()) util::join_later(std::move(thread_));
}

FormAnswers FormReadingAhead::take() {
  reading_->read_unless_begun();
  return reading_->wait();
}

bridge::List<bridge::PdfSignatureInfo> FormReadingAhead::records(const std::vector<lock::RawSignature>& values) {
  return checks_.records(values);
}

}  // namespace folvane::engine
