#pragma once
// What the signing server reports about a document sent for signing: the
// envelope and the state of each recipient, read from the server's JSON.
// Read-only snapshots: the application asks the server again instead of
// changing them.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/signing/sign_fields.h"

namespace folvane::app {

enum class EnvelopeStatus { sent, inProgress, completed, declined, expired, cancelled, unknown };
enum class SignerStatus { waiting, invited, opened, verified, signed_, declined, bounced, unknown };

namespace EnvelopeStatuses {
QString wire(EnvelopeStatus status);
QString label(EnvelopeStatus status);
EnvelopeStatus parse(const std::optional<QString>& text);
}  // namespace EnvelopeStatuses

namespace SignerStatuses {
QString wire(SignerStatus status);
QString label(SignerStatus status);
SignerStatus parse(const std::optional<QString>& text);
}  // namespace SignerStatuses

// A server answer that does not have the shape of the records.
class EnvelopeFormatError : public std::runtime_error {
 public:
  explicit EnvelopeFormatError(const std::string& what) : std::runtime_error(what) {}
};

struct EnvelopeSigner {
  QString id;
  int order = 0;
  QString name;
  QString email;
  SignerRole role = SignerRole::signer;
  SignerStatus status = SignerStatus::unknown;
  std::optional<MicroTime> signedAt;
  std::optional<QString> declineReason;

  static EnvelopeSigner fromJson(const QJsonObject& object);
};

struct Envelope {
  QString id;
  QString title;
  EnvelopeStatus status = EnvelopeStatus::unknown;
  SigningOrder signingOrder = SigningOrder::parallel;
  QList<EnvelopeSigner> signers;
  MicroTime createdAt{};
  std::optional<MicroTime> expiresAt;
  std::optional<MicroTime> completedAt;
  std::optional<QString> finalSha256;

  // The recipients who sign (copy recipients only receive the result).
  QList<EnvelopeSigner> mustSign() const;
  int signerCount() const;
  int signedCount() const;

  // Fails with EnvelopeFormatError when a value has the wrong kind.
  static Envelope fromJson(const QJsonObject& object);
};

// An ISO 8601 date-time text (a date, optionally a time with fractional
// seconds and a zone "Z" or offset; without a zone local time) as a point in
// time; none for anything else.
std::optional<MicroTime> envelopeDate(const QJsonValue& value);
std::optional<MicroTime> parseIsoDateTime(const QString& text);

}  // namespace folvane::app
