// Field geometry on pages, the wire form of fields and the manifest text of a
// signing request.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/signing/sign_fields.h"
#include "signing/amsterdam_time.h"

namespace folvane::app {
namespace {

using namespace sign_fields;

// Compares sizes instead of the right and bottom edges, so a failure tells a moved rectangle from
// a resized one. The small tolerance absorbs the rounding of double arithmetic.
void expectRect(const FieldRect& r, double left, double top, double width, double height) {
  EXPECT_NEAR(r.left, left, 1e-12);
  EXPECT_NEAR(r.top, top, 1e-12);
  EXPECT_NEAR(r.right - r.left, width, 1e-12);
  EXPECT_NEAR(r.bottom - r.top, height, 1e-12);
}

// QTime stops at milliseconds, so extra microseconds are added after the conversion to the epoch.
MicroTime localTime(int y, int mo, int d, int h, int mi, int s, int ms, int extraMicros = 0) {
  const QDateTime local(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
  return MicroTime(std::chrono::microseconds(local.toMSecsSinceEpoch() * 1000 + extraMicros));
}

TEST(SignFields, ClampToPageMovesInsideAndShrinksToThePage) {
  // 0.3 wide and ending at 1.2, so it moves left to 0.7; 0.1 high and ending at 1.05, so it moves
  // up to 0.9. The size stays the same.
  expectRect(clampToPage({0.9, 0.95, 1.2, 1.05}), 0.7, 0.9, 0.3, 0.1);
  // 1.4 wide cannot fit by moving, so it shrinks to the full width; the height has room and is
  // kept.
  expectRect(clampToPage({-0.2, 0.1, 1.2, 0.2}), 0, 0.1, 1, 0.1);
  expectRect(clampToPage({0.1, 0.2, 0.3, 0.4}), 0.1, 0.2, 0.2, 0.2);
  expectRect(clampToPage({-0.5, -0.5, -0.3, -0.4}), 0, 0, 0.2, 0.1);
}

TEST(SignFields, FieldAtAPointHasItsDefaultSizeAgainstTheEdge) {
  // The rectangle is centred on the point. The size is fixed in points: 180 of 600 is 0.3 and 54
  // of 800 is 0.0675, so the left is 0.5 - 0.15 and the top 0.5 - 0.03375.
  expectRect(fieldRectAt(FieldKind::signature, {0.5, 0.5}, {600, 800}), 0.35, 0.46625, 0.3, 0.0675);
  // A page narrower than the field: the field takes the whole width.
  for (const double x : {0.0, 0.3, 0.5, 1.0}) {
    const FieldRect r = fieldRectAt(FieldKind::signature, {x, 0.5}, {150, 800});
    // Passing r.top back in leaves the top unchecked; the case is about the width, while the
    // height keeps its 54 points.
    expectRect(r, 0, r.top, 1, 54.0 / 800);
  }
  // A click near the right edge: full size, lying against it.
  expectRect(fieldRectAt(FieldKind::date, {0.99, 0.01}, {550, 260}), 1 - 0.2, 0, 0.2, 0.1);
  EXPECT_EQ(FieldKindLabel::label(FieldKind::initials), QStringLiteral("Paraaf"));
  EXPECT_EQ(FieldKindLabel::defaultPoints(FieldKind::name), QSizeF(170, 26));
}

TEST(SignFields, WireFieldOfACentredSignatureIsRoundedToFourDecimals) {
  int row = 0;
  const QList<PlacedField> fields{
      {&row, 0, fieldRectAt(FieldKind::signature, {0.5, 0.5}, {600, 800}), FieldKind::signature}};
  // Recipients are recognised by address and not by value; the function turns an address into an
  // index, with -1 for an unknown one.
  const QList<SignFieldInput> inputs = toFieldInputs(fields, [&](const void* s) { return s == &row ? 0 : -1; });
  ASSERT_EQ(inputs.size(), 1);
  // The top of 0.46625 becomes 0.4663 on the wire.
  EXPECT_EQ(inputs[0].toJson().compact(),
            QByteArray(R"({"signerIndex":0,"page":0,"x":0.35,"y":0.4663,"width":0.3,"height":0.0675,"kind":"signature"})"));
}

TEST(SignFields, InitialsStandSideBySideAndAreAddedOnce) {
  // All are zero on purpose: only their addresses set the recipients apart.
  int a = 0, b = 0, c = 0;
  const QList<const void*> signers{&a, &b, &c};
  const auto indexOf = [&](const void* s) { return static_cast<int>(signers.indexOf(s)); };
  QList<PlacedField> fields;
  // Signer a already has initials on page 3, somewhere else.
  fields.append({&a, 3, {0.1, 0.1, 0.2, 0.15}, FieldKind::initials});
  const QList<QSizeF> pages(5, QSizeF(600, 800));
  // Five pages for three signers makes 15, less the one that signer a already has on page 3.
  EXPECT_EQ(addInitialsOnEveryPage(fields, pages, signers, indexOf), 14);
  // Initials placed by hand stay where they are, even though they are not at the default spot.
  EXPECT_EQ(fields[0].rect, (FieldRect{0.1, 0.1, 0.2, 0.15}));
  const QList<PlacedField> before = fields;
  // A second run finds initials for each signer on each page and adds nothing, so repeating the
  // action is harmless.
  EXPECT_EQ(addInitialsOnEveryPage(fields, pages, signers, indexOf), 0);
  ASSERT_EQ(fields.size(), before.size());
  QByteArray firstPage;
  for (const SignFieldInput& input : toFieldInputs(fields, indexOf)) {
    if (input.page == 0) firstPage += input.toJson().compact() + '\n';
  }
  // In points each box is 64 by 40 and ends 28 from the right and bottom edges for the first
  // signer: 0.8467 of 600 is 508, and 508 + 64 = 572. Each next signer stands 72 points further
  // left, which leaves a gap of 8.
  EXPECT_EQ(firstPage,
            QByteArray(R"({"signerIndex":0,"page":0,"x":0.8467,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"}
{"signerIndex":1,"page":0,"x":0.7267,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"}
{"signerIndex":2,"page":0,"x":0.6067,"y":0.915,"width":0.1067,"height":0.05,"kind":"initials"}
)"));
}

TEST(SignFields, SignersWithoutSignature) {
  int a = 0, b = 0;
  const QList<const void*> signers{&a, &b};
  // Without any fields nobody is reported, although nobody has a signature field either.
  EXPECT_TRUE(signersWithoutSignature({}, signers).isEmpty());
  const QList<PlacedField> fields{{&a, 0, {}, FieldKind::date}, {&b, 1, {}, FieldKind::signature}};
  // Signer a has only a date field, which does not count as a signature; b's signature on another
  // page does.
  EXPECT_EQ(signersWithoutSignature(fields, signers), QList<const void*>{&a});
}

TEST(SignFields, FieldOfARemovedRecipientIsLeftOut) {
  int a = 0, gone = 0, b = 0;
  const QList<PlacedField> fields{{&a, 0, {0.1, 0.1, 0.2, 0.2}, FieldKind::signature},
                                  {&gone, 0, {0.3, 0.3, 0.4, 0.4}, FieldKind::signature},
                                  {&b, 2, {0.5, 0.5, 0.6, 0.6}, FieldKind::name}};
  // The address of gone gives -1, so its field is dropped. The index of b comes from this
  // function, not from the place of its field in the list.
  const auto inputs = toFieldInputs(fields, [&](const void* s) { return s == &a ? 0 : s == &b ? 1 : -1; });
  ASSERT_EQ(inputs.size(), 2);
  EXPECT_EQ(inputs[0].signerIndex, 0);
  EXPECT_EQ(inputs[1].signerIndex, 1);
  EXPECT_EQ(inputs[1].page, 2);
  EXPECT_EQ(inputs[1].kind, FieldKind::name);
}

// Only the exact text "copy" makes a copy recipient; anything else, absent text included, counts
// as a signer, as there is no unknown role.
TEST(SignFields, RoleParsing) {
  const struct {
    std::optional<QString> text;
    SignerRole role;
  } cases[] = {{QStringLiteral("copy"), SignerRole::copy},
               {QStringLiteral("signer"), SignerRole::signer},
               {QStringLiteral("Copy"), SignerRole::signer},
               {QString(), SignerRole::signer},
               {std::nullopt, SignerRole::signer}};
  for (const auto& c : cases) EXPECT_EQ(SignerRoles::parse(c.text), c.role) << c.text.value_or("(none)").toStdString();
}

TEST(SignFields, ExpiryIsWrittenInUniversalTimeWithMicrosecondsWhenThereAreAny) {
  EXPECT_EQ(isoUtcText(localTime(2026, 3, 2, 10, 15, 30, 250)), QStringLiteral("2026-03-02T09:15:30.250Z"));
  // 250 milliseconds and 123 microseconds give six decimals; without loose microseconds there are
  // three, even if they are zeros.
  EXPECT_EQ(isoUtcText(localTime(2026, 3, 2, 10, 15, 30, 250, 123)), QStringLiteral("2026-03-02T09:15:30.250123Z"));
  // Summer time is two hours ahead, so local midnight on 1 July falls on the previous day in UTC.
  EXPECT_EQ(isoUtcText(localTime(2026, 7, 1, 0, 0, 0, 0)), QStringLiteral("2026-06-30T22:00:00.000Z"));
}

TEST(SignFields, ManifestKeysValuesAndOmissions) {
  SigningRequest request;
  request.title = QStringLiteral("Contract \"Q3\"");
  // Only white space, so the message key is left out of the manifest below. The unset reminder is
  // left out too, while an empty list of fields is still written as [].
  request.message = QStringLiteral("  \t ");
  request.signingOrder = SigningOrder::sequential;
  // Spaces around names and addresses are trimmed. The order in the manifest is the place in this
  // list counted from 1, whereas the signerIndex of a field counts from 0.
  request.signers = {{QStringLiteral(" Anna "), QStringLiteral(" anna@voorbeeld.nl "), SignerRole::signer},
                     {QStringLiteral("Bé"), QStringLiteral("be@voorbeeld.nl"), SignerRole::copy}};
  request.expiresAt = localTime(2026, 3, 2, 10, 15, 30, 250);
  EXPECT_EQ(request.toManifest(QStringLiteral("a.pdf"), 3, QStringLiteral("ab12")).compact(),
            QByteArray(R"({"title":"Contract \"Q3\"","signingOrder":"sequential","locale":"nl",)"
                       R"("expiresAt":"2026-03-02T09:15:30.250Z","document":{"name":"a.pdf","sha256":"ab12","pageCount":3},)"
                       R"("signers":[{"order":1,"name":"Anna","email":"anna@voorbeeld.nl","role":"signer"},)"
                       R"({"order":2,"name":"Bé","email":"be@voorbeeld.nl","role":"copy"}],"fields":[]})"));
  request.message = QStringLiteral("\n Graag tekenen. ");
  request.reminderIntervalDays = 3;
  request.signingOrder = SigningOrder::parallel;
  // The round values 0.0 and 1.0 test that coordinates keep their decimal point, while signerIndex
  // and page are written as whole numbers.
  request.fields = {{1, 0, 0.0, 1.0, 0.3, 0.0001, FieldKind::date}};
  const OrderedJson manifest = request.toManifest(QStringLiteral("a.pdf"), 3, QStringLiteral("ab12"));
  QStringList keys;
  for (const auto& member : manifest.members()) keys << member.first;
  // The optional keys take a fixed place: message right after title, the reminder between
  // expiresAt and document.
  EXPECT_EQ(keys, QStringList({"title", "message", "signingOrder", "locale", "expiresAt", "reminderIntervalDays",
                               "document", "signers", "fields"}));
  EXPECT_EQ(manifest.find("message")->compact(), QByteArray("\"Graag tekenen.\""));
  EXPECT_EQ(manifest.find("reminderIntervalDays")->compact(), QByteArray("3"));
  EXPECT_EQ(manifest.find("fields")->compact(),
            QByteArray(R"([{"signerIndex":1,"page":0,"x":0.0,"y":1.0,"width":0.3,"height":0.0001,"kind":"date"}])"));
}

TEST(OrderedJsonText, NumbersAndStrings) {
  // Reals get at least one decimal, no exponent (1e-4 is 0.0001) and no minus sign on zero. The
  // sum 0.1 + 0.2 keeps all the digits needed to read the same double back.
  const struct {
    double value;
    const char* text;
  } reals[] = {{0, "0.0"}, {-0.0, "0.0"}, {1, "1.0"}, {0.3, "0.3"}, {0.4663, "0.4663"}, {1e-4, "0.0001"},
               {0.1 + 0.2, "0.30000000000000004"}, {123456789.0, "123456789.0"}, {-2.5, "-2.5"}};
  for (const auto& r : reals) EXPECT_EQ(realNumberText(r.value), QByteArray(r.text)) << r.text;
  OrderedJson object = OrderedJson::object();
  // The z goes in before the a to show that keys keep the order in which they were added and are
  // not sorted. In the text, quote, backslash, newline and the control character are escaped; é
  // stays plain UTF-8 and the slash stays as it is.
  object.add("z", 1).add("a", QStringLiteral("\"\\\n\x01é/"));
  EXPECT_EQ(object.compact(), QByteArray("{\"z\":1,\"a\":\"\\\"\\\\\\n\\u0001\xC3\xA9/\"}"));
}

}  // namespace
}  // namespace folvane::app
