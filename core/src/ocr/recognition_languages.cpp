/*
 * Turns language tags and locale variables into Tesseract data names and checks them against the
 * files in a folder. language_candidates brings the parts together: it maps the tag, adds the
 * user's languages and ends with a fallback from the folder's listing. Environment and folder are
 * read anew on each call, so newly installed data is seen by the next one. File system errors
 * count as absent data instead of being thrown.
 */
#include "ocr/recognition_languages.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace folvane::ocr {
namespace {

constexpr const char* kDebianDataFolder = "/usr/share/tesseract-ocr/5/tessdata";
constexpr std::string_view kDataSuffix = ".traineddata";

// ISO 639-1 primary subtags and Tesseract's data names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kLanguages{{
    {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"es", "spa"},
    {"fi", "fin"}, {"fr", "fra"}, {"fy", "fry"}, {"hu", "hun"}, {"it", "ita"}, {"ja", "jpn"},
    {"ko", "kor"}, {"nb", "nor"}, {"nl", "nld"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"},
    {"ro", "ron"}, {"ru", "rus"}, {"sv", "swe"}, {"tr", "tur"}, {"uk", "ukr"}, {"zh", "chi_sim"},
}};

// Only A to Z change, so the result does not depend on the process locale.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string data_folder() {
  // An empty variable counts as unset; otherwise the data files would be looked for relative to
  // the working directory.
  const char* prefix = std::getenv("TESSDATA_PREFIX");
  return prefix != nullptr && *prefix != '\0' ? std::string(prefix) : std::string(kDebianDataFolder);
}

std::optional<std::string> data_name_for_tag(std::string_view tag) {
  // Without a separator the whole tag is the subtag. "C.UTF-8" gives "c", which the table lacks,
  // so such a locale names no language.
  const std::string primary = lower_ascii(tag.substr(0, tag.find_first_of("-_.@")));
  for (const auto& [subtag, name] : kLanguages) {
    if (primary == subtag) return std::string(name);
  }
  return std::nullopt;
}

bool language_supported(const std::string& folder, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / (name + std::string(kDataSuffix)), ec);
}

std::vector<std::string> user_languages() {
  std::vector<std::string> names;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string_view rest(value);
    // "nl_BE:nl:en" gives nld once, then eng; empty entries match no subtag and drop out. Repeats
    // are judged by data name across the four variables, so "nb" and "no" together give one nor.
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const auto name = data_name_for_tag(rest.substr(0, colon));
      if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  return names;
}

std::vector<std::string> available_languages(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // A file called just ".traineddata" would give an empty name, hence the size test.
    if (file.size() <= kDataSuffix.size() || !file.ends_with(kDataSuffix)) continue;
    // Kept apart from ec, so that an entry whose type cannot be read is skipped without ending the
    // loop.
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    std::string name = file.substr(0, file.size() - kDataSuffix.size());
    if (name != "osd") names.push_back(std::move(name));
  }
  // Directory order is unspecified; sorting makes the fallback in language_candidates repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> language_candidates(const std::string& folder, const std::optional<std::string>& tag) {
  std::vector<std::string> candidates;
  if (tag) {
    if (auto name = data_name_for_tag(*tag); name && language_supported(folder, *name)) candidates.push_back(*name);
  }
  for (const std::string& name : user_languages()) {
    if (language_supported(folder, name)) candidates.push_back(name);
  }
  const std::vector<std::string> available = available_languages(folder);
  // With deu, eng and nld installed, the tag "fr" and only LANG=nl_NL.UTF-8 set, the result is
  // nld, then deu: the fallback is the first name in byte order, whatever the user's language.
  if (!available.empty()) candidates.push_back(available.front());
  return candidates;
}

}  // namespace folvane::ocr
