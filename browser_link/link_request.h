#pragma once
// A browser's request: a version probe or a file to open.
#include <string>
#include <variant>

namespace folvane::browser_link {

struct PingRequest {};
struct OpenRequest {
  std::string path;  // exactly as received, possibly with U+0000 inside
};
// Why the body is no request; the reply's error follows "Onbekend verzoek: ".
struct RequestError {
  std::string description;
};
using ParsedRequest = std::variant<PingRequest, OpenRequest, RequestError>;

// Parses one JSON value, optionally surrounded by white space, as a request.
// Members other than "type" and "path" are ignored.
ParsedRequest parseRequest(const std::string& body);

}  // namespace folvane::browser_link
