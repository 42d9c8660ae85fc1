#pragma once
// A small PDF for screen tests: A4 pages, each with one line of text in
// DejaVu Sans 28 pt near the top (60, 160 points from the top left).
#include <QPainter>
#include <QPdfWriter>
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

}  // namespace folvane::test
