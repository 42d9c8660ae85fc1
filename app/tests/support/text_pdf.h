#pragma once
// A small PDF for screen tests: A4 pages, each with one line of text in
// DejaVu Sans 28 pt near the top (60, 160 points from the top left); and
// the number of pages of a PDF as an independent reader (pdfinfo) sees it.
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStringList>

namespace folvane::test {

inline void writeTextPdf(const QString& path, const QStringList& pageLines) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
  for (int i = 0; i < pageLines.size(); ++i) {
    if (i > 0) pdf.newPage();
    p.drawText(QPointF(60, 160), pageLines[i]);
  }
}

// `pages` pages reading "Pagina 1", "Pagina 2", ….
inline void writePages(const QString& path, int pages) {
  QStringList lines;
  for (int i = 1; i <= pages; ++i) lines << QStringLiteral("Pagina %1").arg(i);
  writeTextPdf(path, lines);
}

// The page count pdfinfo reads from `path`; -1 when it reads none.
inline int pdfinfoPages(const QString& path) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  if (!info.waitForFinished(20000)) return -1;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

}  // namespace folvane::test
