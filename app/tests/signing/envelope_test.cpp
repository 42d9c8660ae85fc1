// Reading envelopes and their recipients from the server's JSON.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/signing/envelope.h"
#include "signing/amsterdam_time.h"

namespace folvane::app {
namespace {

// Text that does not parse becomes an empty object without an error. An envelope without an id is
// refused, so a typing mistake in a case that expects a throw would go unnoticed.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Turns microseconds into the milliseconds that QDateTime keeps; the last three digits are
// dropped.
QDateTime local(MicroTime t) {
  return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count() / 1000, Qt::LocalTime);
}

// Only the exact wire text counts: other capitals or camel case give unknown, and so do a null
// string and an absent one, without an error.
TEST(EnvelopeModel, StatusTexts) {
  const struct {
    std::optional<QString> text;
    EnvelopeStatus status;
  } cases[] = {{QStringLiteral("in_progress"), EnvelopeStatus::inProgress},
               {QStringLiteral("inProgress"), EnvelopeStatus::unknown},
               {QStringLiteral("IN_PROGRESS"), EnvelopeStatus::unknown},
               {QString(), EnvelopeStatus::unknown},
               {std::nullopt, EnvelopeStatus::unknown},
               {QStringLiteral("cancelled"), EnvelopeStatus::cancelled}};
  for (const auto& c : cases) EXPECT_EQ(EnvelopeStatuses::parse(c.text), c.status);
  EXPECT_EQ(SignerStatuses::parse(QStringLiteral("bounced")), SignerStatus::bounced);
  EXPECT_EQ(SignerStatuses::parse(QStringLiteral("Signed")), SignerStatus::unknown);
  EXPECT_EQ(SignerStatuses::label(SignerStatus::waiting), QStringLiteral("Wacht op de vorige"));
  EXPECT_EQ(EnvelopeStatuses::label(EnvelopeStatus::completed), QStringLiteral("Door iedereen getekend"));
  EXPECT_EQ(EnvelopeStatuses::label(EnvelopeStatus::unknown), QStringLiteral("Onbekend"));
}

TEST(EnvelopeModel, FullEnvelope) {
  // The recipients are deliberately out of order and incomplete, to show sorting and defaults at
  // once; "extra" is a key the reader has to pass over.
  const Envelope e = Envelope::fromJson(json(R"({
    "id": "env-1", "title": "Q3", "status": "in_progress", "signingOrder": "sequential",
    "createdAt": "2026-01-15T10:00:00Z", "expiresAt": "2026-02-01T12:30:00.5+02:00",
    "completedAt": null, "documentSha256": "aa", "finalSha256": null, "extra": {"x": 1},
    "signers": [
      {"id": "s3", "order": 3, "name": "C", "email": "c@x.nl", "role": "signer", "status": "signed",
       "signedAt": "2026-01-16T08:00:00Z"},
      {"id": "s1", "order": 1, "name": null, "role": "copy", "status": "signed"},
      {"id": "s2", "order": 2.9, "status": "declined", "declineReason": "Nee"},
      {"id": "s0"}
    ]})"));
  EXPECT_EQ(e.id, QStringLiteral("env-1"));
  EXPECT_EQ(e.status, EnvelopeStatus::inProgress);
  EXPECT_EQ(e.signingOrder, SigningOrder::sequential);
  QStringList order;
  for (const auto& s : e.signers) order << s.id + u':' + QString::number(s.order);
  // Sorted by order, not by place in the JSON. A missing order counts as 0, and 2.9 is cut off to
  // 2, where rounding would give 3.
  EXPECT_EQ(order, QStringList({"s0:0", "s1:1", "s2:2", "s3:3"}));
  // The indexes from here on are those after sorting: 0 is s0, 1 is s1, 2 is s2.
  EXPECT_EQ(e.signers[1].role, SignerRole::copy);
  EXPECT_EQ(e.signers[1].name, QString());
  EXPECT_EQ(e.signers[2].declineReason, QStringLiteral("Nee"));
  EXPECT_EQ(e.signers[0].status, SignerStatus::unknown);
  // The copy recipient counts in neither figure.
  EXPECT_EQ(e.signerCount(), 3);
  // Only s3 counts: s1 has signed but is a copy recipient, s2 declined and s0 has no status.
  EXPECT_EQ(e.signedCount(), 1);
  // Ten o'clock UTC in winter is eleven in Amsterdam.
  EXPECT_EQ(local(e.createdAt).toString("yyyy-MM-dd HH:mm"), QStringLiteral("2026-01-15 11:00"));
  ASSERT_TRUE(e.expiresAt);
  // 12:30:00.5 at +02:00 is 10:30:00.5 UTC, which is 11:30:00.5 in Amsterdam in winter. The half
  // second has to survive.
  EXPECT_EQ(local(*e.expiresAt).toString("HH:mm:ss.zzz"), QStringLiteral("11:30:00.500"));
  EXPECT_FALSE(e.completedAt);
  EXPECT_FALSE(e.finalSha256);
}

TEST(EnvelopeModel, AbsentValues) {
  const Envelope e = Envelope::fromJson(json(R"({"id": "x", "signingOrder": "Sequential"})"));
  EXPECT_EQ(e.title, QString());
  EXPECT_EQ(e.status, EnvelopeStatus::unknown);
  // The capital S makes the text unrecognised, and an unrecognised order falls back to parallel.
  EXPECT_EQ(e.signingOrder, SigningOrder::parallel);
  EXPECT_EQ(e.signerCount(), 0);
  EXPECT_EQ(e.signedCount(), 0);
  // createdAt is not optional, so an absent date reads as the epoch and callers cannot tell the
  // two apart.
  EXPECT_EQ(e.createdAt.time_since_epoch().count(), 0);
  // A number for createdAt is treated like an absent date, and null signers like an empty list;
  // neither fails the read.
  EXPECT_EQ(Envelope::fromJson(json(R"({"id": "x", "signers": null, "createdAt": 5})")).createdAt,
            MicroTime{});
}

TEST(EnvelopeModel, WrongKindsFailTheWholeRead) {
  // One value of the wrong JSON kind, even deep inside a recipient, makes the whole envelope throw
  // instead of giving a partial one. The id is also required, as the empty object shows.
  const char* cases[] = {
      R"({"id": 7})",
      R"({})",
      R"({"id": "x", "title": 3})",
      R"({"id": "x", "status": {"a": 1}})",
      R"({"id": "x", "signers": {}})",
      R"({"id": "x", "signers": [1]})",
      R"({"id": "x", "signers": [{"id": 1}]})",
      R"({"id": "x", "signers": [{"id": "s", "order": "2"}]})",
      R"({"id": "x", "signers": [{"id": "s", "role": true}]})",
      R"({"id": "x", "documentSha256": 12})",
      R"({"id": "x", "finalSha256": []})",
  };
  for (const char* text : cases) EXPECT_THROW(Envelope::fromJson(json(text)), EnvelopeFormatError) << text;
}

TEST(EnvelopeModel, Dates) {
  // Reads a date and writes it back in UTC, so that one text comparison covers the offset, the
  // fraction and refusal, which shows as "none".
  const auto utc = [](const char* text) -> QString {
    const auto t = parseIsoDateTime(QString::fromLatin1(text));
    if (!t) return QStringLiteral("none");
    return isoUtcText(*t);
  };
  // An offset is subtracted: 08:45 at -0030 becomes 09:15. Without an offset the time is local,
  // one hour ahead of UTC in March and two in July. A seventh decimal is rounded, so .1234567
  // becomes .123457. Impossible dates such as 30 February are refused, not carried over to the
  // next month.
  const struct {
    const char* text;
    const char* utc;
  } cases[] = {
      {"2026-03-02T09:15:30.250123Z", "2026-03-02T09:15:30.250123Z"},
      {"2026-03-02T09:15:30Z", "2026-03-02T09:15:30.000Z"},
      {"2026-03-02T10:15:30+01:00", "2026-03-02T09:15:30.000Z"},
      {"2026-03-02T08:45-0030", "2026-03-02T09:15:00.000Z"},
      {"2026-03-02", "2026-03-01T23:00:00.000Z"},          // local midnight
      {"2026-07-02T10:00:00", "2026-07-02T08:00:00.000Z"},  // local summer time
      {"20260302T091530Z", "2026-03-02T09:15:30.000Z"},
      {"2026-03-02T09:15:30.1234567Z", "2026-03-02T09:15:30.123457Z"},
      {"2026-13-02T09:15:30Z", "none"},
      {"2026-02-30", "none"},
      {"gisteren", "none"},
      {"", "none"},
      {"2026-03-02T25:00:00Z", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(utc(c.text), QString::fromLatin1(c.utc)) << c.text;
  // A number is not taken for a timestamp; it gives no date, just as a null value does.
  EXPECT_FALSE(envelopeDate(QJsonValue(1700000000)));
  EXPECT_FALSE(envelopeDate(QJsonValue()));
}

}  // namespace
}  // namespace folvane::app
