#pragma once
// The text form of a failure, as the user sees it in a notice: a system
// error on writing ("… (os error 13)") in Dutch for its common causes.
#include <QString>
#include <exception>

namespace folvane::app {

QString failureText(const std::exception_ptr& failure);

}  // namespace folvane::app
