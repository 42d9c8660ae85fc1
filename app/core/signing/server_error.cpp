/*
 * Makes the exception for an HTTP answer whose status was not accepted. The body is first read as
 * a JSON problem object, and its texts, joined by spaces, win over the fixed sentence for the
 * status. That sentence steps in when the body gives no text, so an empty or non-JSON body still
 * leads to a message. The status goes into the exception either way, which lets callers such as
 * the seal path react to 401 or 403.
 */
#include "core/signing/server_error.h"

#include <QStringList>
#include <nlohmann/json.hpp>

namespace folvane::app {
namespace {

// "detail" (else "title") and every message under "errors", entries in the
// body's order.
QStringList problemTexts(const QByteArray& body) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next line tests.
  const auto problem = nlohmann::ordered_json::parse(body.cbegin(), body.cend(), nullptr, false);
  if (problem.is_discarded() || !problem.is_object()) return {};
  const auto text = [](const nlohmann::ordered_json& value) { return QString::fromStdString(value.get<std::string>()); };
  const auto title = problem.find("title");
  const bool hasTitle = title != problem.end() && !title->is_null();
  if (hasTitle && !title->is_string()) return {};
  const auto detail = problem.find("detail");
  const bool hasDetail = detail != problem.end() && !detail->is_null();
  QStringList parts;
  if (hasDetail && detail->is_string() && !text(*detail).isEmpty()) {
    parts << text(*detail);
  } else if (hasTitle && !text(*title).isEmpty()) {
    parts << text(*title);
  }
  // A "detail" of another kind keeps the title but reads no errors.
  if (hasDetail && !detail->is_string()) return parts;
  const auto errors = problem.find("errors");
  if (errors == problem.end() || !errors->is_object()) return parts;
  for (const auto& entry : errors->items()) {
    const auto& messages = entry.value();
    // Keeps the texts gathered so far and drops this entry and those after it.
    if (!messages.is_array()) break;
    for (const auto& message : messages) {
      parts << (message.is_string() ? text(message) : QString::fromStdString(message.dump()));
    }
  }
  return parts;
}

QString statusText(int status) {
  switch (status) {
    case 401: return QStringLiteral("Niet aangemeld bij de Kestrow-server. Meld je opnieuw aan.");
    case 403: return QStringLiteral("Je hebt geen toegang tot dit ondertekenverzoek.");
    case 404: return QStringLiteral("Ondertekenverzoek niet gevonden.");
    case 409: return QStringLiteral("Dit verzoek is al verwerkt of kan in deze status niet worden gewijzigd.");
    case 413: return QStringLiteral("Het document is te groot voor de server.");
    case 429: return QStringLiteral("Te veel verzoeken; probeer het zo opnieuw.");
    default: break;
  }
  // Takes every unlisted status below 500, so also an unaccepted 2xx or 3xx: 302 gives "(302)".
  if (status < 500) return QStringLiteral("De server weigerde het verzoek (%1).").arg(status);
  return QStringLiteral("Fout op de server (%1). Probeer het later opnieuw.").arg(status);
}

}  // namespace

SigningApiException serverError(int status, const QByteArray& body) {
  const QString message = problemTexts(body).join(u' ');
  return SigningApiException(message.isEmpty() ? statusText(status) : message, status);
}

}  // namespace folvane::app
