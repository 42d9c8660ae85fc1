// The catalog step of the form-field writer: the document's interactive
// form dictionary (/AcroForm) made or extended to list the new fields, name
// the Helvetica and ZapfDingbats fonts they use and give a default
// appearance. Works on the file's bytes as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "incremental/trailer_scan.h"
#include "incremental/update_writer.h"
#include "util/expected.h"

namespace folvane::forms {

// What the step needs of the writer's run.
struct FormContext {
  std::string_view file;
  std::uint64_t prev = 0;          // offset of the last cross-reference section
  incremental::ObjectRef catalog;  // the trailer's /Root
  std::string refs;                // "N G R" of each new field, joined by spaces
  std::uint64_t helv = 0, zadb = 0;
};

// The objects to add to the update (a new form dictionary with the
// rewritten catalog, the rewritten form dictionary, or the rewritten
// catalog), taking a number from `next` for a new form dictionary; or the
// failure detail: "catalogus niet gevonden", "catalogus onleesbaar" or
// "formulier van het document onleesbaar".
util::Expected<std::vector<incremental::UpdateObject>, std::string> catalog_step(const FormContext& context,
                                                                                  std::uint64_t& next);

// The form dictionary extended by the fields, fonts and default appearance
// the batch needs; nothing when its /Fields cannot be extended.
std::optional<std::string> merge_acroform(const FormContext& context, std::string_view form_dictionary);

// The dictionary without its closing ">>", then the insertion and " >>".
std::string insert_before_dict_close(std::string_view dictionary, std::string_view insertion);

}  // namespace folvane::forms
