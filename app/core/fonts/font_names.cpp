/*
 * Maps font names to the three standard kinds "times", "courier" and "helvetica", to look-alike
 * families, and to the file names and requests for downloading a family. Names are first reduced
 * by norm(), and kindOfName() then judges them by their parts; builtinFor() and builtinForFont()
 * add the fallbacks. The kind they return is the key that standardTwin() and wideFamiliesFor()
 * take. Nothing here opens a font or the network, and the only state is constant tables built on
 * first use.
 */
#include "core/fonts/font_names.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace folvane::app::fonts {

QString norm(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name.toLower()) {
    // "Times New Roman" gives "timesnewroman". Accented letters are dropped, not folded, and a
    // name without Latin letters or digits gives an empty text. The letters of a subset tag stay
    // ("ABCDEF+CMR10" gives "abcdefcmr10"), which hides the name from tests on its beginning.
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c;
  }
  return out;
}

namespace {

// The standard face a family's name tells, when it tells one.
std::optional<QString> kindOfName(const QString& name) {
  // The order of the tests below decides. Typewriter and sans names come before the serif pattern,
  // because that pattern also takes their beginnings: "Latin Modern Sans" would match
  // "latinmodern" and become "times".
  const QString n = norm(name);
  const auto has = [&n](const char* part) { return n.contains(QLatin1String(part)); };
  const auto starts = [&n](std::initializer_list<const char*> heads) {
    return std::any_of(heads.begin(), heads.end(), [&n](const char* head) { return n.startsWith(QLatin1String(head)); });
  };
  // TeX's own faces: Computer Modern ("CMR10", "CMSS10", "CMTT12", "CMU
  // Serif"), its Type 1 remakes ("SFRM1000"), Latin Modern and TeX Gyre.
  if (starts({"cmtt", "cmvtt", "cmitt", "cmsltt", "cmuntt", "cmutt", "sftt", "lmmono", "lmtt", "latinmodernmono",
              "computermoderntypewriter", "texgyrecursor"}) ||
      has("typewriter")) {
    return QStringLiteral("courier");
  }
  // Before the test for "sans", so that "DejaVu Sans Mono" is "courier".
  if (has("courier") || has("mono") || has("consol")) return QStringLiteral("courier");
  if (starts({"cmss", "cmunss", "cmusans", "sfss", "lmsans", "lmss", "latinmodernsans", "computermodernsans",
              "texgyreheros", "texgyreadventor"})) {
    return QStringLiteral("helvetica");
  }
  // The short TeX names need a digit after them: "cmr10" matches, while another name that merely
  // begins with "cmr" does not.
  static const QRegularExpression texSerif(
      QStringLiteral("^(cm(r|b|bx|ti|sl|mi|csc|dunh|fib|ff|fi|u|ex|sy|inch|tex)\\d|cmu|sf(rm|bx|ti|sl|cc|bi|xc)\\d|"
                     "lmr|lmroman|latinmodern|computermodern|texgyre(termes|pagella|schola|bonum|chorus))"));
  if (texSerif.match(n).hasMatch()) return QStringLiteral("times");
  if (has("times")) return QStringLiteral("times");
  // "Microsoft Sans Serif" holds both words and is left for the sans test.
  if (has("serif") && !has("sans")) return QStringLiteral("times");
  if (has("georgia") || has("cambria")) return QStringLiteral("times");
  if (has("garamond") || has("roman")) return QStringLiteral("times");
  // Sans faces say so, or are common enough to know.
  if (has("sans") || starts({"arial", "helvetica", "arimo", "calibri", "carlito", "verdana", "tahoma", "segoe",
                             "frutiger", "futura", "gill", "myriad", "univers", "lato", "roboto", "inter",
                             "trebuchet", "franklin", "avenir", "optima", "candara", "corbel", "centurygothic"})) {
    return QStringLiteral("helvetica");
  }
  // Other common serif families.
  if (starts({"palatino", "bookantiqua", "bookman", "urwbookman", "centuryschoolbook", "newcenturyschlbk", "c059",
              "p052", "baskerville", "librebaskerville", "minion", "caslon", "charter", "utopia", "bodoni", "didot",
              "constantia", "caladea", "tinos", "gelasio", "crimson", "lora", "merriweather", "sabon", "plantin",
              "perpetua", "goudy", "cheltenham", "clarendon", "rockwell", "cochin", "hoefler", "bitstreamcharter",
              "stix", "mathpazo", "pagella", "termes"})) {
    return QStringLiteral("times");
  }
  // No kind rather than a default, so that builtinForFont() can go on to its next source.
  return std::nullopt;
}

}  // namespace

QString builtinFor(const QString& name) { return kindOfName(name).value_or(QStringLiteral("helvetica")); }

QString builtinForFont(const QString& family, const QString& baseFont, DescriptorKind descriptor) {
  if (descriptor.fixedPitch) return QStringLiteral("courier");
  // A typewriter face of a family that also has proportional ones (TeX's
  // "CMTT10" is of the family "Computer Modern") says so only in its own name.
  const auto named = kindOfName(baseFont);
  // Ahead of the serif flag: "CMTT10" with that flag set is "courier", where the flag alone would
  // give "times". When the name told no kind, the comparison is simply false.
  if (named == QStringLiteral("courier")) return *named;
  if (descriptor.serif) return QStringLiteral("times");
  // The family is asked before the font's own name, which decides only when the family tells
  // nothing.
  if (const auto kind = kindOfName(family)) return *kind;
  if (named) return *named;
  return QStringLiteral("helvetica");
}

std::optional<QString> substituteFor(const QString& family) {
  // The keys are written as norm() leaves them; one with a capital or a space would never match.
  // The size goes with the number of rows and must change with them.
  static const std::array<std::pair<const char*, const char*>, 20> table{{
      {"calibri", "Carlito"},
      {"cambria", "Caladea"},
      {"arial", "Arimo"},
      {"helvetica", "Arimo"},
      {"helveticaneue", "Arimo"},
      {"timesnewroman", "Tinos"},
      {"times", "Tinos"},
      {"couriernew", "Cousine"},
      {"courier", "Cousine"},
      {"georgia", "Gelasio"},
      {"segoeui", "Open Sans"},
      {"verdana", "DejaVu Sans"},
      {"tahoma", "Noto Sans"},
      {"garamond", "EB Garamond"},
      {"centurygothic", "Questrial"},
      {"bookantiqua", "Crimson Text"},
      {"palatinolinotype", "Crimson Text"},
      {"trebuchetms", "Fira Sans"},
      {"futura", "Jost"},
      {"gillsans", "Lato"},
  }};
  const QString key = norm(family);
  for (const auto& [name, lookAlike] : table) {
    // The whole name must match: "Arial" gives Arimo, "Arial Narrow" nothing.
    if (key == QLatin1String(name)) return QString::fromLatin1(lookAlike);
  }
  return std::nullopt;
}

const QStringList& pickerCandidates() {
  static const QStringList candidates{
      QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Mono"),
      QStringLiteral("DejaVu Sans"),     QStringLiteral("DejaVu Serif"),     QStringLiteral("Carlito"),
      QStringLiteral("Caladea"),         QStringLiteral("Noto Sans"),        QStringLiteral("Noto Serif"),
  };
  return candidates;
}

const QList<StandardFace>& standardFaces() {
  static const QList<StandardFace> faces{{"Times", "times"}, {"Courier", "courier"}};
  return faces;
}

bool isStandardFont(const QString& baseFont) {
  static const QStringList names{
      QStringLiteral("Times-Roman"),      QStringLiteral("Times-Bold"),           QStringLiteral("Times-Italic"),
      QStringLiteral("Times-BoldItalic"), QStringLiteral("Helvetica"),            QStringLiteral("Helvetica-Bold"),
      QStringLiteral("Helvetica-Oblique"), QStringLiteral("Helvetica-BoldOblique"), QStringLiteral("Courier"),
      QStringLiteral("Courier-Bold"),     QStringLiteral("Courier-Oblique"),      QStringLiteral("Courier-BoldOblique"),
      QStringLiteral("Symbol"),           QStringLiteral("ZapfDingbats"),
  };
  // Exact and with case: "Helvetica-Bold" is in the list, "helvetica-bold" and "Arial" are not.
  return names.contains(baseFont);
}

std::optional<QString> standardFaceNamed(const QString& baseFont, bool embedded) {
  static const QRegularExpression standard(QStringLiteral("^(Helvetica|Times|Courier)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = standard.match(baseFont);
  // Only the beginning counts, so "TimesNewRomanPSMT" gives "times" as "Times-Bold" does. An
  // embedded font gives nothing, whatever its name.
  if (embedded || !match.hasMatch()) return std::nullopt;
  return match.captured(1).toLower();
}

QString standardTwin(const QString& builtin) {
  if (builtin == QStringLiteral("times")) return QStringLiteral("Nimbus Roman");
  if (builtin == QStringLiteral("courier")) return QStringLiteral("Nimbus Mono PS");
  // Any other key, an unknown one too, ends here.
  return QStringLiteral("Nimbus Sans");
}

bool standardFaceShows(const QString& text) {
  // What WinAnsi places at 0x80-0x9F.
  static const char32_t high[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                  0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
  for (const char32_t c : text.toUcs4()) {
    // "é" (U+00E9) passes here and "€" (U+20AC) through the table; "ł" (U+0142) is in neither, so
    // the answer is false. An empty text gives true.
    if (c < 0x100) continue;
    if (std::find(std::begin(high), std::end(high), c) == std::end(high)) return false;
  }
  return true;
}

QStringList wideFamiliesFor(const QString& builtin) {
  QStringList twins;
  if (builtin == QStringLiteral("times")) {
    twins = {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif")};
  } else if (builtin == QStringLiteral("courier")) {
    twins = {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")};
  }
  // Added for every kind: "times" gets its three serif families and then these, "helvetica" these
  // alone.
  for (const char* wide : {"Liberation Sans", "DejaVu Sans", "Noto Sans"}) twins << QString::fromLatin1(wide);
  return twins;
}

const QList<DownloadStyle>& downloadStyles() {
  static const QList<DownloadStyle> styles{
      {false, false, "Regular"}, {true, false, "Bold"}, {false, true, "Italic"}, {true, true, "BoldItalic"}};
  return styles;
}

QString styleSuffix(bool bold, bool italic) {
  for (const DownloadStyle& style : downloadStyles()) {
    if (style.bold == bold && style.italic == italic) return QString::fromLatin1(style.suffix);
  }
  // The four rows cover every pair of flags, so this is reached only if a row is taken out.
  return QStringLiteral("Regular");
}

QString downloadFileName(const QString& family, bool bold, bool italic) {
  static const QString refused = QStringLiteral(" /\\:*?\"<>|");
  QString base;
  base.reserve(family.size());
  for (const QChar c : family) {
    // "Open Sans" in bold becomes "OpenSans-Bold.ttf". Without "/" and "\" the result stays one
    // name in its folder. Families that differ only in dropped characters share a file name.
    if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
    if (c.category() == QChar::Other_Control) continue;
    base += c;
  }
  return base + u'-' + styleSuffix(bold, italic) + QStringLiteral(".ttf");
}

QString encodeFamily(const QString& family) {
  static const QByteArray unreserved = QByteArrayLiteral("-_.!~*'()");
  QString out;
  for (const char byte : family.toUtf8()) {
    // `char` may be signed; unsigned, the byte 0xC3 is 195 and is written as "%C3", so "é" becomes
    // "%C3%A9".
    const auto u = static_cast<unsigned char>(byte);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || unreserved.contains(byte)) {
      out += QChar(u);
    } else if (u == ' ') {
      // A real "+" is not in `unreserved` and becomes "%2B", so the two stay apart.
      out += u'+';
    } else {
      out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return out;
}

QString cssPathAndQuery(const QString& family, bool bold, bool italic) {
  // Bold italic "Open Sans" ends in "family=Open+Sans:ital,wght@1,700": the values stand in the
  // order of the axes. The sum runs from the left, so each character is joined to a string, not
  // added to another character.
  return QStringLiteral("/css2?family=") + encodeFamily(family) + QStringLiteral(":ital,wght@") +
         (italic ? u'1' : u'0') + u',' + (bold ? QStringLiteral("700") : QStringLiteral("400"));
}

QStringList ttfSources(const QString& css) {
  // Takes only unquoted https addresses that end in ".ttf"; other formats are passed over. The
  // sources keep the order of the style sheet, repeats included, and the list is empty when none
  // match.
  static const QRegularExpression pattern(QStringLiteral(R"(url\((https://[^)]+\.ttf)\))"));
  QStringList sources;
  for (auto it = pattern.globalMatch(css); it.hasNext();) sources << it.next().captured(1);
  return sources;
}

}  // namespace folvane::app::fonts
