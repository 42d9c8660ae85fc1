// A signature's forms: from pad strokes, from a picture, and its JSON object.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/signatures/signature_forms.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Converts signatures between their forms and checks the numbers. Pad strokes are moved into a box
// one pen width larger on each side and stored as fractions of it; a picture supplies its aspect
// and a file name instead of strokes. JSON writing rounds the coordinates, and reading returns
// nothing for an entry that does not fit, so callers must test the result before using it.
TEST(SignatureFormsTest, SinglePointIsABoxOfTwicethePen) {
  const auto s = SignatureForms::fromRaw(QColor::fromRgba(0xFF111114), QStringLiteral("Paraaf"),
                                    {{QPointF(50, 40)}}, 3.2);
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->aspect, 1.0, 1e-12);
  // The box around the single point is 2 × 3.2 = 6.4 on each side, so the pen is 3.2 / 6.4 = 0.5
  // of its width and the point lands in the middle.
  EXPECT_NEAR(s->strokeWidth, 0.5, 1e-12);
  ASSERT_EQ(s->strokes.size(), 1);
  EXPECT_EQ(s->strokes[0], QList<QPointF>{QPointF(0.5, 0.5)});
  EXPECT_EQ(s->color.rgba(), 0xFF111114u);
  EXPECT_FALSE(s->isImage());
}

TEST(SignatureFormsTest, StrokesMapIntoTheirPaddedBox) {
  const auto s = SignatureForms::fromRaw(Qt::black, QStringLiteral("H"), {{QPointF(10, 10), QPointF(110, 10)}, {QPointF(60, 30)}}, 2);
  ASSERT_TRUE(s);
  // Box: x 8..112 (104), y 8..32 (24).
  EXPECT_DOUBLE_EQ(s->aspect, 104.0 / 24.0);
  EXPECT_DOUBLE_EQ(s->strokeWidth, 2.0 / 104.0);
  EXPECT_DOUBLE_EQ(s->strokes[0][0].x(), 2.0 / 104.0);
  EXPECT_DOUBLE_EQ(s->strokes[0][1].x(), 102.0 / 104.0);
  // Heights are divided by the box height and widths, the pen's included, by the box width: (30 -
  // 8) / 24 here, (110 - 8) / 104 above.
  EXPECT_DOUBLE_EQ(s->strokes[1][0].y(), 22.0 / 24.0);
  // Strokes without points leave nothing to put a box around, just like no strokes at all.
  EXPECT_FALSE(SignatureForms::fromRaw(Qt::black, QStringLiteral("H"), {{}, {}}, 2));
  EXPECT_FALSE(SignatureForms::fromRaw(Qt::black, QStringLiteral("H"), {}, 2));
}

TEST(SignatureFormsTest, JsonRoundsCoordinatesOnlyAndKeepsKeyOrder) {
  Signature s;
  s.id = QStringLiteral("abc");
  s.name = QStringLiteral("Paraaf \"Q\"");
  // Coordinates go to four decimals: 0.123456 becomes 0.1235, 0.99995 becomes 1 and -0.00005
  // becomes -1e-04. Aspect and pen width are written in full, since rounding them would change the
  // drawn shape.
  s.strokes = {{QPointF(0.123456, 0.5), QPointF(0.99995, -0.00005)}};
  s.aspect = 2.0 / 3.0;
  // As a plain number this is 4279974558, which does not fit a signed 32-bit integer.
  s.color = QColor::fromRgba(0xFF1B3A9E);
  s.strokeWidth = 0.0123456789;
  const QByteArray text = SignatureForms::toJsonText({s});
  EXPECT_EQ(text, QByteArray("[{\"id\":\"abc\",\"name\":\"Paraaf \\\"Q\\\"\",\"aspect\":0.6666666666666666,"
                             "\"color\":4279974558,\"strokeWidth\":0.0123456789,"
                             "\"strokes\":[[0.1235,0.5,1,-1e-04]]}]"));
  const auto back = SignatureForms::fromJson(QJsonDocument::fromJson(text).array().at(0), std::nullopt);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, s.name);
  EXPECT_EQ(back->color.rgba(), 0xFF1B3A9Eu);
  EXPECT_DOUBLE_EQ(back->aspect, s.aspect);
  EXPECT_EQ(back->strokes[0][0], QPointF(0.1235, 0.5));

  PickedImage picture;
  picture.width = 40;
  picture.height = 10;
  const Signature image = SignatureForms::fromImage(picture, QStringLiteral("Scan"));
  EXPECT_DOUBLE_EQ(image.aspect, 4.0);
  EXPECT_EQ(image.color.rgba(), 0xFF000000u);
  const QJsonObject o = SignatureForms::toJson(image);
  EXPECT_EQ(o.value(QLatin1String("image")).toString(), image.id + QStringLiteral(".png"));
  EXPECT_EQ(o.value(QLatin1String("strokes")).toArray().size(), 0);
}

TEST(SignatureFormsTest, JsonThatDoesNotFitIsDropped) {
  const char* good = R"({"id":"a","name":"n","aspect":2,"color":4278190080,"strokeWidth":0,"strokes":[[0,1,0.5]]})";
  const auto ok = SignatureForms::fromJson(QJsonDocument::fromJson(QByteArray("[") + good + "]").array().at(0), std::nullopt);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->strokes[0].size(), 1);  // the unpaired number is ignored
  // The first row is not an object at all; the others each spoil one member, by leaving it out or
  // giving it the wrong type.
  const char* bad[] = {
      R"("tekst")",
      R"({"name":"n","aspect":2,"color":1,"strokeWidth":0,"strokes":[]})",
      R"({"id":1,"name":"n","aspect":2,"color":1,"strokeWidth":0,"strokes":[]})",
      R"({"id":"a","name":null,"aspect":2,"color":1,"strokeWidth":0,"strokes":[]})",
      R"({"id":"a","name":"n","aspect":"2","color":1,"strokeWidth":0,"strokes":[]})",
      R"({"id":"a","name":"n","aspect":2,"color":1.5,"strokeWidth":0,"strokes":[]})",
      R"({"id":"a","name":"n","aspect":2,"color":1,"strokes":[]})",
      R"({"id":"a","name":"n","aspect":2,"color":1,"strokeWidth":0,"strokes":{}})",
      R"({"id":"a","name":"n","aspect":2,"color":1,"strokeWidth":0,"strokes":[[0,"1"]]})",
      R"({"id":"a","name":"n","aspect":2,"color":1,"strokeWidth":0,"strokes":[5]})",
  };
  for (const char* b : bad) {
    // Wrapped in an array so that the bare string, too, can be parsed as a document.
    const QJsonValue v = QJsonDocument::fromJson(QByteArray("[") + b + "]").array().at(0);
    EXPECT_FALSE(SignatureForms::fromJson(v, std::nullopt)) << b;
  }
}

TEST(SignatureFormsTest, IdsAreBase36AndDistinct) {
  const QString a = SignatureForms::newId(), b = SignatureForms::newId();
  EXPECT_NE(a, b);
  bool ok = false;
  // This call also sets ok for the next check, so the order counts.
  EXPECT_GT(a.toLongLong(&ok, 36), 1'600'000'000'000'000LL);
  EXPECT_TRUE(ok);
  // toLongLong accepts capitals in base 36 as well, so lower case needs its own check.
  EXPECT_EQ(a, a.toLower());
}

}  // namespace
}  // namespace folvane::app
