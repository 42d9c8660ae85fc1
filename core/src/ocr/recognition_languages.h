// Which recognition languages exist on this machine and which one a call
// uses. A language is a Tesseract data name ("nld", "eng"): its
// <name>.traineddata file in the data folder. Language tags from outside only
// ever pick a name from a fixed table, so no caller's text becomes a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::ocr {

// The data folder: TESSDATA_PREFIX when set and not empty, else Debian's.
std::string data_folder();

// The data name for a language tag by its primary subtag, in any case
// ("nl", "nl-BE", "NL_nl.UTF-8" → "nld"); nothing for a tag the table lacks.
std::optional<std::string> data_name_for_tag(std::string_view tag);

// Whether the folder holds the language's data.
bool language_supported(const std::string& folder, const std::string& name);

// The data names of the user's languages, from LANGUAGE (a list separated
// by colons), LC_ALL, LC_MESSAGES and LANG in that order; each once.
std::vector<std::string> user_languages();

// The folder's data names but "osd" (script detection, not a language),
// sorted.
std::vector<std::string> available_languages(const std::string& folder);

// The languages a call tries, in order: the requested tag when the folder
// supports it; the user's languages the folder supports; the first available
// language. Duplicates stay (a language that failed to load is not retried
// differently).
std::vector<std::string> language_candidates(const std::string& folder, const std::optional<std::string>& tag);

}  // namespace folvane::ocr
