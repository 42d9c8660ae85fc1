/*
 * Sorts a core reply by its leading action byte before the payload is decoded: a success hands
 * back a reader already past that byte, and the other outcomes leave as a BridgeError. decodeReply
 * then reads the result from that same reader.
 */
#include "bridge/reply_decoder.h"

namespace folvane::app {
namespace {

QString readText(bridge::WireReader& r) {
  try {
    return QString::fromStdString(r.string());
  } catch (const bridge::WireError& e) {
    throw BridgeError::malformed(QStringLiteral("Onleesbaar antwoord van de kern: %1").arg(QString::fromUtf8(e.what())));
  }
}

}  // namespace

bridge::WireReader openReply(const std::uint8_t* data, std::size_t size, bool canFail) {
  if (size == 0 || data == nullptr) {
    throw BridgeError::malformed(QStringLiteral("Leeg antwoord van de kern: geen actiebyte"));
  }
  bridge::WireReader reader(data, size);
  const std::uint8_t action = *reader.take(1);
  switch (action) {
    case 0:
      return reader;
    case 1:
      // If the core's text can't be read, readText throws its malformed error first, and that one
      // replaces the core error.
      if (canFail) throw BridgeError::core(readText(reader));
      // The payload isn't decoded here, so the message shows the whole frame as hex, action byte
      // 01 included.
      throw BridgeError::protocol(
          QStringLiteral("Foutmelding ontvangen voor een functie zonder foutdecoder: %1")
              .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                                           .toHex(' '))));
    case 2:
      throw BridgeError::protocol(QStringLiteral("Einde van een stroom ontvangen; geen functie stroomt"));
    case 3:
      throw BridgeError::panic(readText(reader));
    default:
      throw BridgeError::protocol(QStringLiteral("Unsupported message (action=%1)").arg(action));
  }
}

}  // namespace folvane::app
