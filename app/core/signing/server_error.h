#pragma once
// The error for an answer of the signing server with an unexpected status:
// the problem details it sent, or a text by status.
#include <QByteArray>

#include "core/signing/signing_api_exception.h"

namespace folvane::app {

SigningApiException serverError(int status, const QByteArray& body);

}  // namespace folvane::app
