// The text layer's drawing rules: the block's pixel box, the drawing style,
// the font chip, and the style bar's size field.
#include <gtest/gtest.h>

#include "core/text_editing/text_layer_rules.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

using namespace text_layer;

PdfTextItem item(double size, bool bold = false, bool italic = false, quint32 color = 0xFF000000) {
  PdfTextItem i;
  i.family = "Georgia";
  i.baseFont = "ABCDEF+Georgia";
  i.size = static_cast<float>(size);
  i.bold = bold;
  i.italic = italic;
  i.color = color;
  i.rect = {0.1f, 0.2f, 0.5f, 0.05f};
  return i;
}

TEST(TextLayerRules, RectOfScalesPageFractions) {
  const QRectF r = rectOf(item(12), QSizeF(600, 800));
  EXPECT_NEAR(r.left(), 60, 1e-3);
  EXPECT_NEAR(r.top(), 160, 1e-3);
  EXPECT_NEAR(r.width(), 300, 1e-3);
  EXPECT_NEAR(r.height(), 40, 1e-3);
}

TEST(TextLayerRules, StyleForClampsSizesAndKeepsTextVisible) {
  const struct {
    double size, scale;
    quint32 color;
    double pixels;
    QRgb drawn;
  } cases[] = {
      {2, 1, 0xFF336699, 6, 0xFF336699},    {300, 2, 0xFF000000, 400, 0xFF000000},
      {12, 1.5, 0x0AFF0000, 18, 0xFF000000},  // alpha 10/255 < 0.05: black
      {12, 1, 0x0DFF0000, 12, 0x0DFF0000},    // alpha 13/255 >= 0.05: kept
  };
  for (const auto& c : cases) {
    const DrawStyle style = styleFor(item(c.size, true, true, c.color), c.scale);
    EXPECT_DOUBLE_EQ(style.pixelSize, c.pixels) << c.size << "pt x" << c.scale;
    EXPECT_EQ(style.color.rgba(), c.drawn) << std::hex << c.color;
    EXPECT_EQ(style.weight, 700);
    EXPECT_TRUE(style.italic);
    EXPECT_EQ(style.fallbackFamily, "Inter");
  }
  EXPECT_EQ(styleFor(item(12), 1).weight, 400);
}

// A font without a face loaded for it is drawn in the standard face of its
// kind, the face an edit falls back on, as readers draw the saved standard
// font (URW's Nimbus faces); what the system would pick for a family it
// lacks (DejaVu Serif for "Garamond", a sans face for "CMR10") is never
// used. A standard font the PDF does not embed is written as such, so it
// is drawn in its Nimbus face even where a face was loaded for its name.
TEST(TextLayerRules, AFontWithoutAFaceIsDrawnInTheStandardFaceOfItsKind) {
  rememberDisplayFamily(QStringLiteral("TimesNewRoman,Bold"), QStringLiteral("Liberation Serif"));
  rememberDisplayFamily(QStringLiteral("Calibri,Bold"), QStringLiteral("Carlito"));
  const struct {
    const char* family;
    const char* baseFont;
    const char* drawn;
  } cases[] = {
      {"Georgia", "ABCDEF+Georgia", "Nimbus Roman"},    {"Garamond", "Garamond", "Nimbus Roman"},
      {"CMR10", "CMR10", "Nimbus Roman"},               {"Computer Modern", "CMR10", "Nimbus Roman"},
      {"CMTT12", "CMTT12", "Nimbus Mono PS"},           {"CMSS10", "CMSS10", "Nimbus Sans"},
      {"Calibri", "Calibri", "Nimbus Sans"},            {"", "LMRoman10-Regular", "Nimbus Roman"},
      {"Helvetica", "Helvetica-BoldOblique", "Nimbus Sans"}, {"Times", "Times-Roman", "Nimbus Roman"},
      {"Courier", "Courier-Bold", "Nimbus Mono PS"},    {"TimesNewRoman", "TimesNewRoman,Bold", "Nimbus Roman"},
      {"CourierNew", "CourierNew", "Nimbus Mono PS"},   {"Calibri", "Calibri,Bold", "Carlito"},
  };
  for (const auto& c : cases) {
    PdfTextItem i = item(12);
    i.family = c.family;
    i.baseFont = c.baseFont;
    EXPECT_EQ(styleFor(i, 1).family, QString::fromLatin1(c.drawn)) << c.baseFont;
  }
}

// While typing, a block written in a standard face is drawn in the face
// the save will write: the standard face's own while it shows the text,
// else the wide family of its kind the missing-font dialog recommends
// (fonts-liberation2). A block with a face of its own keeps it.
TEST(TextLayerRules, TypedTextIsDrawnInTheFaceItWillBeSavedIn) {
  rememberDisplayFamily(QStringLiteral("Calibri,Italic"), QStringLiteral("Carlito"));
  const struct {
    const char* baseFont;
    const char* typed;
    const char* drawn;
  } cases[] = {
      {"Times-Roman", "Prijs 12 €", "Nimbus Roman"},      {"Times-Roman", "Prĳs", "Liberation Serif"},
      {"Garamond", "Prĳs", "Liberation Serif"},           {"Helvetica", "Łódź", "Liberation Sans"},
      {"Courier", "Łódź", "Liberation Mono"},             {"Helvetica", "Hallo", "Nimbus Sans"},
      {"Calibri,Italic", "Łódź", "Carlito"},
  };
  for (const auto& c : cases) {
    PdfTextItem i = item(12);
    i.family = c.baseFont;
    i.baseFont = c.baseFont;
    EXPECT_EQ(typingStyleFor(i, QString::fromUtf8(c.typed), 1).family, QString::fromLatin1(c.drawn))
        << c.baseFont << " " << c.typed;
  }
}

// An edited block stands until the page shows it, drawn in the font that
// replaced the block's own.
TEST(TextLayerRules, AnEditedBlockIsDrawnInItsReplacement) {
  PdfFallbackFont standard;
  standard.builtin = "courier";
  EXPECT_EQ(styleFor(item(12), standard, 1).family, "Nimbus Mono PS");
  PdfFallbackFont file;
  file.fontFile = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  EXPECT_EQ(styleFor(item(12), file, 1).family, "Liberation Serif");
  EXPECT_EQ(styleFor(item(12), std::nullopt, 1).family, styleFor(item(12), 1).family);
}

TEST(TextLayerRules, ChipDescribesFamilySizeAndTraits) {
  EXPECT_EQ(chipDescription(item(10.5, true, true)), "Georgia · 10.5 pt · vet, cursief");
  EXPECT_EQ(chipDescription(item(12)), "Georgia · 12 pt");
  EXPECT_EQ(chipDescription(item(9, false, true)), "Georgia · 9 pt · cursief");
}

TEST(TextLayerRules, ChipStatusByLookupAndEmbedding) {
  const FoundFont device{QStringLiteral("/usr/share/fonts/g.ttf"), QStringLiteral("Georgia"), FontOrigin::device};
  const FoundFont downloaded{QStringLiteral("/u/fonts/g.ttf"), QStringLiteral("Georgia"), FontOrigin::downloaded};
  const struct {
    bool finished;
    std::optional<FoundFont> found;
    bool embedded, subset;
    const char* status;
    const char* baseFont = "Georgia";
  } cases[] = {
      {false, std::nullopt, true, true, "zoeken…"},     {true, downloaded, true, true, "gedownload"},
      {true, device, false, false, "op je pc"},          {true, std::nullopt, true, true, "deels ingesloten"},
      {true, std::nullopt, true, false, "ingesloten"},   {true, std::nullopt, false, false, "niet op je pc"},
      // The 14 standard fonts are drawn everywhere; a look-alike name is not one of them.
      {true, std::nullopt, false, false, "standaardletter", "Helvetica"},
      {true, std::nullopt, false, false, "standaardletter", "Times-BoldItalic"},
      {true, std::nullopt, false, false, "standaardletter", "ZapfDingbats"},
      {true, device, false, false, "op je pc", "Courier"},
      {true, std::nullopt, false, false, "niet op je pc", "Helvetica-Narrow"},
      {true, std::nullopt, true, false, "ingesloten", "Helvetica"},
      // Another family stands in: it is named, the block's is not on this computer.
      {true, FoundFont{QStringLiteral("/c.ttf"), QStringLiteral("Carlito"), FontOrigin::device}, false, false,
       "vervangen door Carlito van je pc"},
      {true, FoundFont{QStringLiteral("/u/c.ttf"), QStringLiteral("Carlito"), FontOrigin::downloaded}, false, false,
       "vervangen door Carlito, gedownload"},
      {true, FoundFont{QStringLiteral("/n.otf"), QStringLiteral("Nimbus Roman"), FontOrigin::device}, false, false,
       "vervangen door Nimbus Roman van je pc", "NimbusRomNo9L-Regu"},
      // The standard fonts stay standard whatever face this computer has for them.
      {true, FoundFont{QStringLiteral("/n.otf"), QStringLiteral("Nimbus Sans"), FontOrigin::device}, false, false,
       "standaardletter", "Helvetica"},
  };
  for (const auto& c : cases) {
    PdfTextItem i = item(12);
    i.baseFont = c.baseFont;
    i.embedded = c.embedded;
    i.subset = c.subset;
    EXPECT_EQ(chipStatus(i, c.found, c.finished), QString::fromUtf8(c.status)) << c.baseFont;
  }
}

TEST(TextLayerRules, SizeFieldAcceptsFourToOneFortyFourThatDiffer) {
  const struct {
    const char* typed;
    double current;
    std::optional<double> asked;
  } cases[] = {
      {"10,5", 12, 10.5}, {" 14 ", 12, 14.0}, {"3", 12, std::nullopt},   {"200", 12, std::nullopt},
      {"12", 12, std::nullopt}, {"4", 12, 4.0}, {"144", 12, 144.0},      {"abc", 12, std::nullopt},
      {"", 12, std::nullopt},   {"nan", 12, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(submittedSize(QString::fromLatin1(c.typed), c.current), c.asked) << c.typed;
}

TEST(TextLayerRules, ShownSizesRoundToHalfPoints) {
  const struct {
    double size;
    const char* shown;
  } cases[] = {{10.2, "10"}, {10.3, "10.5"}, {10.75, "11"}, {12, "12"}, {10.5, "10.5"}};
  for (const auto& c : cases) EXPECT_EQ(sizeText(halfPoint(c.size)), QString::fromLatin1(c.shown)) << c.size;
}

}  // namespace
}  // namespace folvane::app
