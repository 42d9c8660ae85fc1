#pragma once
// Fonts as the tests see them: a page of standard-font lines written by
// reportlab (a font may be renamed in place, so that the page names a font
// it does not embed), font names compared without spaces, case and foundry,
// pdffonts' rows of a file, the family the text style bar shows, and what a
// text box's editor draws.
#include <QFontInfo>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <utility>

#include "support/shown_items.h"
#include "support/text_edit_checks.h"

namespace folvane::test {

// Lower case letters and digits only, without Qt's foundry ("[urw]").
inline QString plainFontName(QString name) {
  name.remove(QRegularExpression(QStringLiteral("\\[.*\\]")));
  return name.toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
}

// pdffonts' rows of fonts ("name type… emb sub uni"), without the object
// number and generation: a save may number the file's objects anew.
inline QStringList fontRows(const QString& pdf) {
  static const QRegularExpression objectId(QStringLiteral("\\s+\\d+\\s+\\d+\\s*$"));
  QStringList rows;
  for (const QString& line : toolOutput(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts)) {
    if (line.contains(objectId)) rows << QString(line).remove(objectId);
  }
  return rows;
}

// The family the style bar's font picker shows.
inline QString styleBarFamily(QQuickWindow* window) { return shownText(window, "fontPickerFamily"); }

// The first line of a text field's document as laid out; none without one.
inline std::optional<QTextLine> editorFirstLine(QQuickItem* field) {
  auto* document = field->property("textDocument").value<QQuickTextDocument*>();
  if (!document || !document->textDocument()) return std::nullopt;
  const QTextBlock block = document->textDocument()->firstBlock();
  if (!block.layout() || block.layout()->lineCount() == 0) return std::nullopt;
  return block.layout()->lineAt(0);
}

// The family the box's editor draws its first character in, as Qt resolves it.
inline QString editorFamily(QQuickItem* field) {
  auto* document = field->property("textDocument").value<QQuickTextDocument*>();
  if (!document || !document->textDocument()) return {};
  const QTextBlock block = document->textDocument()->firstBlock();
  if (!block.layout()) return {};
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (range.start == 0 && range.length > 0) return QFontInfo(range.format.font()).family();
  }
  return QStringLiteral("(ongeformatteerd) ") + QFontInfo(field->property("font").value<QFont>()).family();
}

// An A4 page by reportlab with one 14 pt line per (font name, text), from 760
// points above the bottom down in steps of 80: the n-th line in the n-th
// of Helvetica, Times-Roman, Courier, Helvetica-BoldOblique and
// Courier-BoldOblique, written under the given name (not longer than that
// standard name; no widths are written, so a reader measures it as the font
// it is named) and not embedded. Empty on failure.
inline QString standardFontPdf(const QTemporaryDir& dir, const QString& name,
                               const QList<std::pair<QString, QString>>& lines) {
  static const char* script = R"(
import sys
from reportlab.pdfgen import canvas
out, pairs = sys.argv[1], sys.argv[2:]
standard = ["Helvetica", "Times-Roman", "Courier", "Helvetica-BoldOblique", "Courier-BoldOblique"]
c = canvas.Canvas(out, pagesize=(595, 842), invariant=1)
for i in range(0, len(pairs), 2):
    c.setFont(standard[i // 2], 14)
    c.drawString(72, 760 - 40 * i, pairs[i + 1])
c.showPage()
c.save()
data = open(out, "rb").read()
for i in range(0, len(pairs), 2):
    old, new = standard[i // 2].encode(), pairs[i].encode()
    if len(new) > len(old):
        sys.exit("name too long: " + pairs[i])
    # Padded with spaces: every offset of the file stays right.
    data = data.replace(b"/BaseFont /" + old + b" ", b"/BaseFont /" + new + b" " * (len(old) - len(new) + 1))
open(out, "wb").write(data)
)";
  const QString path = dir.filePath(name);
  QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(script), path};
  for (const auto& [font, text] : lines) arguments << font << text;
  int code = -1;
  const QString said = toolOutput(QStringLiteral("/usr/bin/python3"), arguments, &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  return code == 0 ? path : QString();
}

}  // namespace folvane::test
