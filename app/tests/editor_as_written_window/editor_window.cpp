/*
 * Puts two sides of a comparison into the same unit, PDF points: where pdftotext and qpdf say a
 * file's text lies, and where Qt has laid out the text of an editor field. The PDF side runs the
 * tools anew on each call and picks numbers out of their output. The field side walks the
 * QTextLayout of each block and maps positions through the scene, scaled by the page item's width.
 * Lookups that find nothing add a test failure and still return a value, so a caller goes on
 * unless it checks.
 */
#include "editor_as_written_window/editor_window.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "support/text_edit_checks.h"

namespace folvane::test {

// Returns the path of a one-page PDF in dir, or an empty string once a failure is recorded. The
// unpacked manual stays in dir, so further pages of it skip gzip.
QString manualPage(const QTemporaryDir& dir, const QString& gzipped, int page) {
  const QString name = QFileInfo(gzipped).completeBaseName();  // "nettle.pdf"
  const QString whole = dir.filePath(name);
  if (!QFileInfo::exists(whole)) {
    QProcess gunzip;
    // Has to be set before start(), since the redirection applies when the process is launched.
    gunzip.setStandardOutputFile(whole);
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), gzipped});
    if (!gunzip.waitForFinished(60000) || gunzip.exitCode() != 0) {
      ADD_FAILURE() << gzipped.toStdString();
      return {};
    }
  }
  // For page 9 of "nettle.pdf" this gives "nettle-9.pdf", so pages of one manual don't overwrite
  // each other.
  const QString one = dir.filePath(QFileInfo(name).completeBaseName() + u'-' + QString::number(page) + QStringLiteral(".pdf"));
  int code = -1;
  const QString said = toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), whole,
                                                           QString::number(page), QStringLiteral("--"), one},
                                  &code);
  EXPECT_EQ(code, 0) << said.toStdString();
  return code == 0 ? one : QString();
}

QString nettlePage(const QTemporaryDir& dir) {
  return manualPage(dir, QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz"), 9);
}

// The word's box is taken to span ascent to descent, and the baseline divides it in that
// proportion; descent is negative below the baseline. A box from 100 to 110 with ascent 800 and
// descent -200 gives 100 + 10 * 800 / 1000 = 108. The first matching word in the file counts.
double popplerBaseline(const QString& pdf, const QString& word, double ascent, double descent) {
  static const QRegularExpression box(
      QStringLiteral(R"rx(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)rx"));
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  for (auto it = box.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // pdftotext writes HTML, so a word with "<" or "&" matches only in its escaped form.
    if (m.captured(3) != word.toHtmlEscaped()) continue;
    const double top = m.captured(1).toDouble();
    const double bottom = m.captured(2).toDouble();
    return top + (bottom - top) * ascent / (ascent - descent);
  }
  ADD_FAILURE() << "no word " << word.toStdString();
  return 0;
}

std::pair<double, double> descriptorHeights(const QString& pdf, const QString& name) {
  // In qpdf's JSON version 2, element 0 of the "qpdf" array is metadata and element 1 maps object
  // names to objects.
  const QJsonObject objects = QJsonDocument::fromJson(toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf}).toUtf8())
                                  .object()
                                  .value(QStringLiteral("qpdf"))
                                  .toArray()
                                  .at(1)
                                  .toObject();
  for (const QJsonValue& object : objects) {
    const QJsonObject value = object.toObject().value(QStringLiteral("value")).toObject();
    // Matched by its end because an embedded subset's name has a prefix, as in "ABCDEF+CMTT10".
    if (value.value(QStringLiteral("/Type")).toString() == QStringLiteral("/FontDescriptor") &&
        value.value(QStringLiteral("/FontName")).toString().endsWith(name)) {
      return {value.value(QStringLiteral("/Ascent")).toDouble(), value.value(QStringLiteral("/Descent")).toDouble()};
    }
  }
  ADD_FAILURE() << "no descriptor of " << name.toStdString();
  // Keeps ascent - descent from being zero in popplerBaseline, which then returns the bottom of
  // the box.
  return {1, 0};
}

// Left and right ends of the words whose tops lie less than a point from top, sorted from left to
// right, so the line's width is the last right end minus the first left end. Empty if no word lies
// there.
QList<std::pair<double, double>> popplerLine(const QString& pdf, double top) {
  static const QRegularExpression box(
      QStringLiteral(R"rx(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">)rx"));
  QList<std::pair<double, double>> words;
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  for (auto it = box.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (std::abs(m.captured(2).toDouble() - top) < 1.0) words.append({m.captured(1).toDouble(), m.captured(3).toDouble()});
  }
  std::sort(words.begin(), words.end());
  return words;
}

double popplerTop(const QString& pdf, const QString& word) {
  const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  // Escaped twice: for HTML as pdftotext writes it, then for the pattern, where the brackets of
  // "buffer[BUF_SIZE];" would otherwise form a character class.
  const QRegularExpression box(QStringLiteral(R"rx(yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">%1</word>)rx")
                                   .arg(QRegularExpression::escape(word.toHtmlEscaped())));
  const auto m = box.match(html);
  EXPECT_TRUE(m.hasMatch()) << "no word " << word.toStdString();
  return m.captured(1).toDouble();
}

// One entry per line as wrapped, not per paragraph: its trimmed text and its width in points.
QList<std::pair<QString, double>> drawnLines(QQuickItem* field, QQuickItem* page, double pageWidthPt) {
  QList<std::pair<QString, double>> lines;
  auto* document = field->property("textDocument").value<QQuickTextDocument*>();
  for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // Both ends are mapped, so a horizontal scale on the field is part of the width. With a
      // 1190-pixel page of 595 points, 200 pixels come out as 100 points.
      const double from = field->mapToScene(QPointF(line.x(), 0)).x();
      const double to = field->mapToScene(QPointF(line.x() + line.naturalTextWidth(), 0)).x();
      lines.append({block.text().mid(line.textStart(), line.textLength()).trimmed(),
                    (to - from) / page->width() * pageWidthPt});
    }
  }
  return lines;
}

// Like drawnLines, but with each line's left end, measured from the page's left edge.
QList<std::pair<QString, double>> drawnLefts(QQuickItem* field, QQuickItem* page, double pageWidthPt) {
  QList<std::pair<QString, double>> lines;
  auto* document = field->property("textDocument").value<QQuickTextDocument*>();
  const double pageLeft = page->mapToScene(QPointF(0, 0)).x();
  for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString text = block.text().mid(line.textStart(), line.textLength());
      // Where its first letter stands: white space before it is not written.
      qsizetype first = 0;
      while (first < text.size() && text.at(first).isSpace()) ++first;
      // cursorToX is relative to the layout, so the layout's own position is added; a width can do
      // without it, as it cancels out.
      const double x = layout->position().x() + line.cursorToX(line.textStart() + static_cast<int>(first));
      const double scene = field->mapToScene(QPointF(x, 0)).x();
      // simplified() also reduces inner runs of spaces to one, so the text compares with words
      // joined by single spaces.
      lines.append({text.simplified(), (scene - pageLeft) / page->width() * pageWidthPt});
    }
  }
  return lines;
}

}  // namespace folvane::test
