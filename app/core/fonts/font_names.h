// The font names the font service works with: the normalised form of a
// family, the standard face that stands in for it, the free look-alikes of
// common families, the picker's candidates, and the names of the web font
// service's requests and downloaded files.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace folvane::app::fonts {

// Lower case with everything outside a-z and 0-9 removed ("Segoe UI" -> "segoeui").
QString norm(const QString& name);
// "courier", "times" or "helvetica": the standard face that stands in for a family.
QString builtinFor(const QString& name);
// What a PDF font's descriptor says of its kind (its /Flags).
struct DescriptorKind {
  bool serif = false;
  bool fixedPitch = false;
};
// The standard face of a PDF font's kind: Courier for a fixed-pitch face
// (as its descriptor or a typewriter base font name, such as TeX's "CMTT10",
// says) and Times for a serif one, as its descriptor says; otherwise as its family
// name (the embedded program's own, or the one read off the base font) and
// then its base font name say (TeX's Computer Modern, Latin Modern and TeX
// Gyre names included), else Helvetica.
QString builtinForFont(const QString& family, const QString& baseFont, DescriptorKind descriptor = {});
// A free look-alike family of the web font service, or nothing.
std::optional<QString> substituteFor(const QString& family);
// The families the style bar's font picker may offer when they are
// installed, in order: the faces a Linux machine has or its distribution
// packages in place of the common office families.
const QStringList& pickerCandidates();
// The standard faces the picker always offers after "Helvetica": "Times"
// and "Courier", with their built-in names.
struct StandardFace {
  const char* family;
  const char* builtin;
};
const QList<StandardFace>& standardFaces();

// Whether a base font name (without subset tag) is one of the 14 standard
// PDF fonts, which every reader draws (with its metric twins: Nimbus Sans
// for Helvetica, Nimbus Roman for Times, Nimbus Mono for Courier).
bool isStandardFont(const QString& baseFont);
// The standard face a font the PDF names without embedding it is written
// in when its base font begins with Helvetica, Times or Courier (in any
// case; TimesNewRoman and CourierNew included): "helvetica", "times" or
// "courier"; nothing for an embedded font or another name.
std::optional<QString> standardFaceNamed(const QString& baseFont, bool embedded);
// URW's face of the standard face's measure ("Nimbus Roman" for "times",
// "Nimbus Mono PS" for "courier", else "Nimbus Sans"): what readers draw a
// standard PDF font with.
QString standardTwin(const QString& builtin);
// Whether the standard faces can show every character of the text: they
// are written with WinAnsiEncoding, so code points below U+0100 and the 27
// characters WinAnsi places at 0x80-0x9F.
bool standardFaceShows(const QString& text);
// The installed families tried, in order, for text a standard face cannot
// show: the metric twin of that face first, then the wide families.
QStringList wideFamiliesFor(const QString& builtin);

// One style of a download: its flags and the suffix of its file name.
struct DownloadStyle {
  bool bold;
  bool italic;
  const char* suffix;
};
// Regular, bold, italic, bold italic: the order of a download.
const QList<DownloadStyle>& downloadStyles();
// "Regular", "Bold", "Italic" or "BoldItalic".
QString styleSuffix(bool bold, bool italic);

// The file a downloaded style is stored in, directly in the user font
// folder: the family without spaces, path separators, ":", "*", "?", '"',
// "<", ">", "|" or control characters, then "-" + the style suffix + ".ttf"
// (Open Sans italic: "OpenSans-Italic.ttf").
QString downloadFileName(const QString& family, bool bold, bool italic);

// The family as a query component: space as "+", every character other than
// letters, digits and - _ . ! ~ * ' ( ) percent-encoded as UTF-8.
QString encodeFamily(const QString& family);
// The style sheet request's path and query: "/css2?family=" + the encoded
// family + ":ital,wght@" + (0|1) + "," + (400|700).
QString cssPathAndQuery(const QString& family, bool bold, bool italic);
// The https addresses of TrueType files in a style sheet, in order.
QStringList ttfSources(const QString& css);

}  // namespace folvane::app::fonts
