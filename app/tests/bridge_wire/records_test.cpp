// The shared records on the application side: value equality, hashing and
// the text form of enum values.
#include <gtest/gtest.h>

#include <QSet>

#include "bridge/records.h"

namespace folvane::test {
namespace {

using namespace folvane::app;

// Checks that records act as values: equal ones hash alike, and a change in an optional or in a
// list is noticed. The remaining tests cover the text form of enum values and the conversion
// between UTF-8 and QString.
TEST(Records, EqualRecordsHashAlike) {
  const PdfNormRect a{0.5f, 0.25f, 0.1f, 0.05f};
  const PdfNormRect b{0.5f, 0.25f, 0.1f, 0.05f};
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a, 0), qHash(b, 0));
  const PdfNormRect zero{0.0f, 0, 0, 0};
  // The two zeros compare equal but differ in their sign bit, so a hash over the raw bytes would
  // break the rule that QSet relies on.
  const PdfNormRect minusZero{-0.0f, 0, 0, 0};
  EXPECT_EQ(zero, minusZero);
  EXPECT_EQ(qHash(zero, 0), qHash(minusZero, 0));
  // a and b collapse into one entry and the two zeros into another.
  EXPECT_EQ((QSet<PdfNormRect>{a, b, zero, minusZero}).size(), 2);
}

TEST(Records, NestedListsAndOptionalsTakePartInEqualityAndHash) {
  PdfComment a;
  a.rect = {0.1f, 0.2f, 0.3f, 0.4f};
  a.text = "Eerste opmerking";
  a.author = "An";
  PdfComment b = a;
  EXPECT_EQ(qHash(a, 0), qHash(b, 0));
  b.author.reset();
  EXPECT_NE(a, b);
  EXPECT_NE(qHash(a, 0), qHash(b, 0));

  PdfRendered r1{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  PdfRendered r2 = r1;
  EXPECT_EQ(r1, r2) << "records compare by value, pixels included";
  // Index 7 is the last byte, so the comparison has to reach the end of the pixels.
  r2.pixels[7] = 9;
  EXPECT_NE(r1, r2);
}

TEST(Records, EnumValuesHaveTheirTextForm) {
  EXPECT_EQ(enumText(PdfCompressLevel::strong), QStringLiteral("PdfCompressLevel.strong"));
  EXPECT_EQ(enumText(PdfLock::signOnly), QStringLiteral("PdfLock.signOnly"));
  EXPECT_EQ(enumText(PdfFieldKind::checkbox), QStringLiteral("PdfFieldKind.checkbox"));
}

TEST(Records, TextsConvertBetweenUtf8AndQString) {
  EXPECT_EQ(fromWire(std::string("café")), QStringLiteral("café"));
  EXPECT_EQ(toWire(QStringLiteral("één")), std::string("één"));
  EXPECT_EQ(fromWire(std::optional<std::string>()), std::nullopt);
}

}  // namespace
}  // namespace folvane::test
