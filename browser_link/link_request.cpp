#include "link_request.h"

#include <nlohmann/json.hpp>

namespace folvane::browser_link {

ParsedRequest parseRequest(const std::string& body) {
  nlohmann::json value;
  try {
    // Strict: one value, no comments, no trailing characters, UTF-8 checked.
    value = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception&) {
    // The parser's own words are English and technical.
    return RequestError{"het bericht is geen geldige JSON"};
  }
  if (!value.is_object()) return RequestError{"het bericht is geen JSON-object"};
  const auto type = value.find("type");
  if (type == value.end() || !type->is_string()) return RequestError{"\"type\" ontbreekt of is geen tekst"};
  const auto& name = type->get_ref<const std::string&>();
  if (name == "ping") return PingRequest{};
  if (name != "open") return RequestError{"onbekend type \"" + name + "\""};
  const auto path = value.find("path");
  if (path == value.end() || !path->is_string()) return RequestError{"\"path\" ontbreekt of is geen tekst"};
  return OpenRequest{path->get<std::string>()};
}

}  // namespace folvane::browser_link
