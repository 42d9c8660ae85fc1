// The engine's AddFormFields command: placeholder annotations put on a
// working copy, turned into form fields by the form-field writer as one
// incremental update, and the result loaded under the same handle.
#pragma once

#include <vector>

#include "engine/document_table.h"
#include "engine/engine_command.h"
#include "engine/result.h"

namespace folvane::forms {

// On the engine thread. Any failure leaves the open document as it was.
engine::Result<bridge::Unit> add_form_fields(const pdfium::Pdfium& api, engine::DocumentTable& table, bridge::u32 doc,
                                             const std::vector<engine::FieldRequest>& fields);

// Sends the command and waits for its answer.
engine::Result<bridge::Unit> request_add_form_fields(bridge::u32 doc, std::vector<engine::FieldRequest> fields);

}  // namespace folvane::forms
