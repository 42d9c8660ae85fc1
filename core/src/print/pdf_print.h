// A print run: the sizes of all pages, the dialog, then one rendered image
// per sheet sent to the chosen device.
#pragma once

#include <optional>
#include <string>

#include "engine/result.h"
#include "print/print_port.h"

namespace folvane::print {

// The number of sheets printed (pages × copies), or nothing when the user
// cancelled the dialog. Every failure is an EngineError; a job started on
// the device is cancelled on every failure after its start. The port is
// released exactly once once the dialog has returned.
engine::Result<std::optional<u32>> pdf_print(u32 doc, const std::string& title, PrintPort& port);

// "0x" and the code in lower-case hexadecimal.
std::string hex_code(u32 code);

}  // namespace folvane::print
