/*
 * Builds the replies as JSON objects in which a boolean "ok" separates success from failure; the
 * three builders share one serialiser so that their bytes follow the same rules.
 */
#include "link_reply.h"

#include <nlohmann/json.hpp>

namespace folvane::browser_link {
namespace {

// nlohmann::json keeps an object's members sorted by name.
std::string serialise(const nlohmann::json& reply) {
  // The -1 selects compact output; with the default strict handler, dump would throw on text that
  // is not UTF-8.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string versionReply() {
  nlohmann::json reply = nlohmann::json::object();
  reply["ok"] = true;
  reply["version"] = kHostVersion;
  return serialise(reply);
}

std::string openedReply() {
  nlohmann::json reply = nlohmann::json::object();
  reply["ok"] = true;
  return serialise(reply);
}

std::string errorReply(const std::string& message) {
  nlohmann::json reply = nlohmann::json::object();
  reply["error"] = message;
  reply["ok"] = false;
  return serialise(reply);
}

}  // namespace folvane::browser_link
