#pragma once
// The arguments the application receives: those after the program path, each
// as UTF-8. One that is no valid UTF-8 can only be a file's name: it is handed
// on as the file:// address of that file (its bytes percent-encoded, a
// relative name taken from the current folder), which the application opens
// by its bytes; the positions stay the same.
#include <QStringList>

namespace folvane::runner {

QStringList programArguments(int argc, const char* const* argv);

}  // namespace folvane::runner
