// The font service's name rules: normalising, the standard face of a
// family, the look-alike table, download file names and the style sheet
// request.
#include <gtest/gtest.h>

#include "core/fonts/font_names.h"
#include "core/fonts/font_service.h"

namespace folvane::app {
namespace {

// The normal form keeps ASCII letters and digits only. An accented letter is dropped, not turned
// into its plain letter: "Éclair" gives "clair". A name of nothing but spaces gives the empty
// string, the same as no name at all. The fake font index in the font service tests keys its
// families by this form.
TEST(FontNames, NormKeepsLowerCaseLettersAndDigits) {
  const struct {
    const char* name;
    const char* norm;
  } cases[] = {
      {"Segoe UI", "segoeui"}, {"Times New Roman", "timesnewroman"}, {"Helvetica-Neue", "helveticaneue"},
      {"Noto Sans 2", "notosans2"}, {"Éclair", "clair"}, {"", ""}, {"  ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontService::norm(QString::fromUtf8(c.name)), QString::fromUtf8(c.norm)) << c.name;
  }
}

// Rows with two hints in one name fix the order of the rules. "DejaVu Sans Mono" gives courier, so
// the fixed pitch hint beats "Sans"; "PT Serif Sans" gives helvetica, so "Sans" beats "Serif";
// "Roman Sans" gives times, so "Roman" beats "Sans". "CMYK Sans" begins with CM but must not pass
// for Computer Modern. A name without a hint, or an empty one, falls through to helvetica.
// Swapping two rules breaks at least one of these rows.
TEST(FontNames, BuiltinForTakesTheFirstRuleThatHolds) {
  const struct {
    const char* name;
    const char* builtin;
  } cases[] = {
      {"Consolas", "courier"},       {"Courier New", "courier"},     {"DejaVu Sans Mono", "courier"},
      {"Georgia", "times"},          {"Cambria", "times"},           {"Garamond", "times"},
      {"Times New Roman", "times"},  {"Noto Serif", "times"},        {"Segoe UI", "helvetica"},
      {"Calibri", "helvetica"},      {"Verdana", "helvetica"},       {"Sans Serif", "helvetica"},
      {"PT Serif Sans", "helvetica"}, {"Roman Sans", "times"},       {"", "helvetica"},
      // TeX's faces: Computer Modern, its Type 1 remakes, Latin Modern, TeX Gyre.
      {"CMR10", "times"},            {"CMBX12", "times"},            {"CMTI10", "times"},
      {"CMMI12", "times"},           {"Computer Modern", "times"},   {"CMU Serif", "times"},
      {"SFRM1000", "times"},         {"LMRoman10-Regular", "times"}, {"Latin Modern Roman", "times"},
      {"TeXGyreTermes-Regular", "times"}, {"CMSS10", "helvetica"},   {"CMU Sans Serif", "helvetica"},
      {"LMSans10-Bold", "helvetica"}, {"CMTT12", "courier"},         {"SFTT1000", "courier"},
      {"LMMono10-Regular", "courier"}, {"Latin Modern Mono", "courier"}, {"CMU Typewriter Text", "courier"},
      {"Palatino Linotype", "times"}, {"Century Gothic", "helvetica"}, {"CMYK Sans", "helvetica"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontService::builtinFor(QString::fromUtf8(c.name)), QString::fromLatin1(c.builtin)) << c.name;
  }
}

// A PDF font's kind: its descriptor's fixed pitch first, then a typewriter
// face's base font name, the descriptor's serif, its family's name, then its
// base font's name, else Helvetica.
TEST(FontNames, TheStandardFaceOfAFontFollowsItsKind) {
  // A row without a descriptor gets one with no flags set, so the names alone decide. "Computer
  // Modern" with CMTT10 gives courier although the family alone gives times. "Nimbus Sans" with
  // CMR10 stays helvetica, because the base font's name does not overrule the family's. With both
  // flags set, fixed pitch wins over serif.
  const struct {
    const char* family;
    const char* baseFont;
    const char* builtin;
    fonts::DescriptorKind descriptor = {};
  } cases[] = {
      {"Computer Modern", "CMR10", "times"}, {"", "CMR10", "times"},          {"CMSS10", "CMSS10", "helvetica"},
      {"Something", "CMTT10", "courier"},    {"Garamond", "Garamond", "times"}, {"Calibri", "Calibri", "helvetica"},
      {"Nimbus Sans", "CMR10", "helvetica"}, {"Segoe UI", "CMR10", "helvetica"}, {"Frutiger", "Minion", "helvetica"},
      {"", "", "helvetica"},
      // A typewriter face of a family that has proportional ones too.
      {"Computer Modern", "CMTT10", "courier"}, {"Computer Modern", "CMTT12", "courier", {.serif = true}},
      // The descriptor's flags win over the names.
      {"Letter", "ABCLetter", "times", {.serif = true}},
      {"Calibri", "Calibri", "times", {.serif = true}},
      {"Garamond", "Garamond", "courier", {.fixedPitch = true}},
      {"Courier", "Courier", "courier", {.serif = true, .fixedPitch = true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fonts::builtinForFont(QString::fromLatin1(c.family), QString::fromLatin1(c.baseFont), c.descriptor),
              QString::fromLatin1(c.builtin))
        << c.family << " " << c.baseFont;
  }
}

// "Helvetica Neue" and "HELVETICA-neue" share the normal form "helveticaneue" and so find the same
// entry. A family outside the table, or an empty one, gives no value instead of a default face.
TEST(FontNames, SubstituteForLooksUpTheNormalisedFamily) {
  const struct {
    const char* family;
    const char* lookAlike;  // null: none
  } cases[] = {
      {"Segoe UI", "Open Sans"}, {"Helvetica", "Arimo"}, {"Helvetica Neue", "Arimo"}, {"HELVETICA-neue", "Arimo"},
      {"Georgia", "Gelasio"},    {"Gill Sans", "Lato"},  {"Verdana", "DejaVu Sans"}, {"Comic Sans", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = FontService::substituteFor(QString::fromUtf8(c.family));
    if (c.lookAlike) {
      // Compared as an optional, so a missing look-alike fails the check instead of being
      // dereferenced.
      EXPECT_EQ(got, std::optional<QString>(QString::fromLatin1(c.lookAlike))) << c.family;
    } else {
      EXPECT_FALSE(got.has_value()) << c.family;
    }
  }
}

// The pair after the @ is italic as 0 or 1, then the weight, 700 for bold and 400 otherwise: bold
// and upright gives "0,700". A space becomes a plus, so a real plus must become %2B to stay
// distinct. Other letters are encoded by their UTF-8 bytes, è as %C3%A8, and the characters that
// would end or split the query value are escaped too.
TEST(FontNames, StyleSheetRequestEncodesTheFamily) {
  const struct {
    const char* family;
    bool bold, italic;
    const char* pathAndQuery;
  } cases[] = {
      {"Open Sans", true, false, "/css2?family=Open+Sans:ital,wght@0,700"},
      {"Open Sans", false, true, "/css2?family=Open+Sans:ital,wght@1,400"},
      {"Crème", false, false, "/css2?family=Cr%C3%A8me:ital,wght@0,400"},
      {"A&B+C", true, true, "/css2?family=A%26B%2BC:ital,wght@1,700"},
      {"x-_.!~*'()", false, false, "/css2?family=x-_.!~*'():ital,wght@0,400"},
      {"a/b?c=d#e", false, false, "/css2?family=a%2Fb%3Fc%3Dd%23e:ital,wght@0,400"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fonts::cssPathAndQuery(QString::fromUtf8(c.family), c.bold, c.italic), QString::fromUtf8(c.pathAndQuery))
        << c.family;
  }
}

// The name is the family without spaces, separators, reserved or control characters, then the
// style and ".ttf". Dots stay: "../../etc/passwd" loses its slashes and becomes "....etcpasswd",
// which is one plain file name and no longer a path.
TEST(FontNames, DownloadFileNamesHoldNoPathOrControlCharacters) {
  const struct {
    const char* family;
    bool bold, italic;
    const char* file;
  } cases[] = {
      {"Open Sans", false, true, "OpenSans-Italic.ttf"},
      {"Open Sans", false, false, "OpenSans-Regular.ttf"},
      {"Open Sans", true, false, "OpenSans-Bold.ttf"},
      {"Open Sans", true, true, "OpenSans-BoldItalic.ttf"},
      {"../../etc/passwd", false, false, "....etcpasswd-Regular.ttf"},
      {"C:\\Fonts\\x", false, false, "CFontsx-Regular.ttf"},
      {"a*b?c\"d<e>f|g", false, false, "abcdefg-Regular.ttf"},
      {"Tab\tNew\nLine\x7f", false, false, "TabNewLine-Regular.ttf"},
  };
  for (const auto& c : cases) {
    const QString name = fonts::downloadFileName(QString::fromUtf8(c.family), c.bold, c.italic);
    EXPECT_EQ(name, QString::fromUtf8(c.file)) << c.family;
    // A slash left in the name would make it a path to another folder.
    EXPECT_FALSE(name.contains(u'/'));
  }
}

// Of the four rules two are left: plain.ttf is dropped for its http address and web.woff2 for its
// type. two.ttf shows that the format hint may be absent. The order of the sheet is kept.
TEST(FontNames, StyleSheetSourcesAreHttpsTrueTypeFilesInOrder) {
  const QString css = QStringLiteral(
      "@font-face { src: url(https://a.test/one.ttf) format('truetype'); }\n"
      "@font-face { src: url(http://a.test/plain.ttf); }\n"
      "@font-face { src: url(https://a.test/web.woff2) format('woff2'); }\n"
      "@font-face { src: url(https://a.test/two.ttf); }\n");
  EXPECT_EQ(fonts::ttfSources(css), QStringList({QStringLiteral("https://a.test/one.ttf"),
                                                 QStringLiteral("https://a.test/two.ttf")}));
  // An error page sent in place of a style sheet yields an empty list, not an error.
  EXPECT_TRUE(fonts::ttfSources(QStringLiteral("<html>Not found</html>")).isEmpty());
}

}  // namespace
}  // namespace folvane::app
