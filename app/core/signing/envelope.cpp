/*
 * Turns the server's JSON for an envelope into value objects, and statuses into wire texts and
 * Dutch labels. Envelope::fromJson reads the envelope's own values and hands each signer object to
 * EnvelopeSigner::fromJson; both use the small readers in the unnamed namespace, which report a
 * wrong kind of value by throwing through wrongKind. Statuses come from two tables indexed by enum
 * value, and dates go through parseIsoDateTime, which answers none instead of throwing. The counts
 * are worked out from the signers on each call.
 */
#include "core/signing/envelope.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace folvane::app {
namespace {

struct StatusText {
  const char* wire;
  const char* label;
};

// Row i belongs to the enum value i: "completed" is row 2 and EnvelopeStatus::completed is 2. Enum
// and table must change together, with unknown kept last, because parseStatus casts the row number
// and wire() and label() index with the value unchecked.
constexpr std::array<StatusText, 7> kEnvelopeStatus{{
    {"sent", "Verstuurd"},
    {"in_progress", "Wordt ondertekend"},
    {"completed", "Door iedereen getekend"},
    {"declined", "Geweigerd"},
    {"expired", "Verlopen"},
    {"cancelled", "Ingetrokken"},
    {"", "Onbekend"},
}};

// Follows SignerStatus in the same way. "declined" is row 5 here and row 3 above, so a row number
// means nothing without its own table.
constexpr std::array<StatusText, 8> kSignerStatus{{
    {"waiting", "Wacht op de vorige"},
    {"invited", "Uitgenodigd"},
    {"opened", "Heeft de link geopend"},
    {"verified", "E-mailcode bevestigd"},
    {"signed", "Getekend"},
    {"declined", "Geweigerd"},
    {"bounced", "Mail kwam niet aan"},
    {"", "Onbekend"},
}};

// The first value (in declaration order, the last being "unknown") whose
// wire text equals `text`.
template <typename Enum, std::size_t N>
Enum parseStatus(const std::array<StatusText, N>& table, const std::optional<QString>& text) {
  if (text) {
    for (std::size_t i = 0; i < N; ++i) {
      if (*text == QLatin1String(table[i].wire)) return static_cast<Enum>(i);
    }
  }
  // Reached for an absent status and for one the table does not list, so a status this program
  // does not know does not make the whole envelope unreadable.
  return static_cast<Enum>(N - 1);
}

// Does not return, so the readers can convert the value right after their check. For a missing id
// the message is: "id" is geen tekst.
[[noreturn]] void wrongKind(const char* key, const char* expected) {
  throw EnvelopeFormatError(std::string("\"") + key + "\" is geen " + expected);
}

// An absent key gives an undefined value, which fails the check just as null or a number does. An
// empty text passes.
QString requiredText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) wrongKind(key, "tekst");
  return value.toString();
}

// Absent and null both mean none; an empty text is kept as a value, and any other kind still
// throws.
std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (!value.isString()) wrongKind(key, "tekst");
  return value.toString();
}

int wholeNumber(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return 0;
  if (!value.isDouble()) wrongKind(key, "getal");
  // Drops the fraction towards zero, then limits the range before the cast, since casting a double
  // outside int's range is undefined: 2.9 becomes 2 and 3000000000 becomes 2147483647.
  const double cut = std::trunc(value.toDouble());
  return static_cast<int>(std::clamp(cut, double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}

// The extra part may be a full 1000000 after rounding; adding it to the total carries it into the
// next second.
MicroTime fromMillis(qint64 millis, qint64 extraMicros) {
  return MicroTime(std::chrono::microseconds(millis * 1000 + extraMicros));
}

}  // namespace

QString EnvelopeStatuses::wire(EnvelopeStatus status) {
  return QLatin1String(kEnvelopeStatus[static_cast<std::size_t>(status)].wire);
}
QString EnvelopeStatuses::label(EnvelopeStatus status) {
  return QString::fromUtf8(kEnvelopeStatus[static_cast<std::size_t>(status)].label);
}
EnvelopeStatus EnvelopeStatuses::parse(const std::optional<QString>& text) {
  return parseStatus<EnvelopeStatus>(kEnvelopeStatus, text);
}

QString SignerStatuses::wire(SignerStatus status) {
  return QLatin1String(kSignerStatus[static_cast<std::size_t>(status)].wire);
}
QString SignerStatuses::label(SignerStatus status) {
  return QString::fromUtf8(kSignerStatus[static_cast<std::size_t>(status)].label);
}
SignerStatus SignerStatuses::parse(const std::optional<QString>& text) {
  return parseStatus<SignerStatus>(kSignerStatus, text);
}

std::optional<MicroTime> parseIsoDateTime(const QString& text) {
  // Groups: 1 to 3 the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 to 11 the
  // offset's sign, hours and minutes. The separators are optional, so 20250703T0905Z also matches;
  // the year's digits then backtrack from six to four to leave two each for month and day.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int year = m.captured(1).toInt();
  const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
  const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  // The pattern checks only the number of digits; this refuses 30 February, hour 24 and second 60.
  if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Fractional seconds to the microsecond, rounded on the seventh digit.
  qint64 micros = 0;
  const QString fraction = m.captured(7);
  if (!fraction.isEmpty()) {
    // Padding on the right gives the digits their place value: "5" becomes 500000. With "1234567"
    // the first six give 123456 and the 7 rounds it up to 123457.
    const QString six = fraction.left(6).leftJustified(6, u'0');
    micros = six.toLongLong();
    if (fraction.size() > 6 && fraction[6] >= u'5') ++micros;
  }
  const QTime time(hour, minute, second);
  qint64 millis = 0;
  // Group 8 is empty only when the text names no zone, as with a bare date, which becomes midnight
  // local time.
  if (m.captured(8).isEmpty()) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    millis = local.toMSecsSinceEpoch();
  } else {
    millis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    if (!m.captured(9).isEmpty()) {
      const int offsetHours = m.captured(10).toInt();
      const int offsetMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
      if (offsetMinutes > 59) return std::nullopt;
      // The clock time was read as UTC, so the offset is taken off again: 12:00+02:00 gives
      // 7200000 ms and ends as 10:00 UTC, while 12:00-02:00 ends as 14:00 UTC.
      const qint64 offset = (offsetHours * 60 + offsetMinutes) * 60000LL;
      millis += m.captured(9) == u"-" ? offset : -offset;
    }
  }
  return fromMillis(millis, micros);
}

// Unlike the text readers, this gives none for a value of another kind.
std::optional<MicroTime> envelopeDate(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  return parseIsoDateTime(value.toString());
}

EnvelopeSigner EnvelopeSigner::fromJson(const QJsonObject& object) {
  EnvelopeSigner signer;
  signer.id = requiredText(object, "id");
  signer.order = wholeNumber(object, "order");
  signer.name = optionalText(object, "name").value_or(QString());
  signer.email = optionalText(object, "email").value_or(QString());
  signer.role = SignerRoles::parse(optionalText(object, "role"));
  signer.status = SignerStatuses::parse(optionalText(object, "status"));
  signer.signedAt = envelopeDate(object.value(QLatin1String("signedAt")));
  signer.declineReason = optionalText(object, "declineReason");
  return signer;
}

Envelope Envelope::fromJson(const QJsonObject& object) {
  Envelope envelope;
  envelope.id = requiredText(object, "id");
  envelope.title = optionalText(object, "title").value_or(QString());
  envelope.status = EnvelopeStatuses::parse(optionalText(object, "status"));
  // Anything but the exact text "sequential", including an absent value, counts as parallel.
  envelope.signingOrder = object.value(QLatin1String("signingOrder")) == QJsonValue(QStringLiteral("sequential"))
                              ? SigningOrder::sequential
                              : SigningOrder::parallel;
  const QJsonValue signers = object.value(QLatin1String("signers"));
  if (!signers.isUndefined() && !signers.isNull()) {
    if (!signers.isArray()) wrongKind("signers", "lijst");
    for (const QJsonValue& element : signers.toArray()) {
      if (!element.isObject()) wrongKind("signers", "lijst van objecten");
      envelope.signers.append(EnvelopeSigner::fromJson(element.toObject()));
    }
    // Stable, so signers with the same order keep the server's sequence; those without one all
    // count as 0 and come before the positive orders.
    std::stable_sort(envelope.signers.begin(), envelope.signers.end(),
                     [](const EnvelopeSigner& a, const EnvelopeSigner& b) { return a.order < b.order; });
  }
  // Without a readable creation date this is the clock's epoch, as the field cannot be empty.
  envelope.createdAt = envelopeDate(object.value(QLatin1String("createdAt"))).value_or(MicroTime{});
  envelope.expiresAt = envelopeDate(object.value(QLatin1String("expiresAt")));
  envelope.completedAt = envelopeDate(object.value(QLatin1String("completedAt")));
  optionalText(object, "documentSha256");  // checked, not kept
  envelope.finalSha256 = optionalText(object, "finalSha256");
  return envelope;
}

QList<EnvelopeSigner> Envelope::mustSign() const {
  QList<EnvelopeSigner> result;
  for (const EnvelopeSigner& signer : signers) {
    if (signer.role == SignerRole::signer) result.append(signer);
  }
  return result;
}

int Envelope::signerCount() const {
  return static_cast<int>(mustSign().size());
}

// Counts within mustSign(), so a copy recipient never adds to it and the result cannot exceed
// signerCount().
int Envelope::signedCount() const {
  const QList<EnvelopeSigner> signing = mustSign();
  return static_cast<int>(std::count_if(signing.cbegin(), signing.cend(),
                                        [](const EnvelopeSigner& s) { return s.status == SignerStatus::signed_; }));
}

}  // namespace folvane::app
