#pragma once
// The text form of a failure, as the user sees it in a notice: a system
// error ("… (os error 13)") in Dutch for its common causes.
#include <QString>
#include <exception>

namespace folvane::app {

// What the failing step did with the file: the Dutch words of a cause
// depend on it (no permission to write here, or to read this file).
enum class FileUse { writing, reading };

QString failureText(const std::exception_ptr& failure, FileUse use = FileUse::writing);

}  // namespace folvane::app
