// The tools of the viewer, in toolbar order. The viewer works in one tool at
// a time; read is where it starts and where Escape returns to.
#pragma once

namespace folvane::app {

enum class ViewerTool { read, sign, image, text, check, redact, comment };

}  // namespace folvane::app
