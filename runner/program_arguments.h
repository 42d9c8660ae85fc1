#pragma once
// The arguments the application receives: those after the program path, each
// as UTF-8; one that is no valid UTF-8 becomes the empty text, so that the
// positions stay the same.
#include <QStringList>

namespace folvane::runner {

QStringList programArguments(int argc, const char* const* argv);

}  // namespace folvane::runner
