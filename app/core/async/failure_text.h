#pragma once
// The text form of a failure, as the user sees it in a notice.
#include <QString>
#include <exception>

namespace folvane::app {

QString failureText(const std::exception_ptr& failure);

}  // namespace folvane::app
