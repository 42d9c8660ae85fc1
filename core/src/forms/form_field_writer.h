// Turning a batch of placeholder annotations into form fields, appended to
// the file as one incremental update: each placeholder replaced by its
// field's widget (in place when the placeholder is an object of its own,
// else as a new object that the placeholder's holder now refers to), the
// appearance streams and fonts as new objects, and the form dictionary
// extended. Never calls PDFium.
#pragma once

#include <vector>

#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "forms/field_placeholder.h"

namespace folvane::forms {

// The file with the update appended, or a Pdf error "formuliervelden
// schrijven: " and the reason. All or nothing.
engine::Result<bridge::Bytes> form_field_writer(bridge::Bytes file, const std::vector<FieldPlaceholder>& placeholders);

}  // namespace folvane::forms
