#pragma once
// A small dossier for the search and redaction tests, made with Ghostscript:
// three pages in Helvetica; the name twice on page 1 in lines with the city,
// an IBAN on page 2, the name alone on a line of page 3 (turned a quarter);
// the name also in the title. And where poppler sees a word of a PDF.
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

namespace folvane::test {

inline const char kDossierPostScript[] = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
[ /Title (Dossier Jansen) /DOCINFO pdfmark
/Helvetica findfont 14 scalefont setfont
72 760 moveto (Jansen woont sinds 2019 in Utrecht.) show
72 730 moveto (In Utrecht werkt Jansen bij de gemeente.) show
72 700 moveto (Utrecht is een mooie stad.) show
showpage
/Helvetica findfont 14 scalefont setfont
72 760 moveto (Rekening: NL91ABNA0417164300) show
72 730 moveto (Utrecht blijft staan.) show
showpage
[ {ThisPage} << /Rotate 90 >> /PUT pdfmark
/Helvetica findfont 14 scalefont setfont
72 760 moveto (Jansen) show
72 730 moveto (Tot ziens uit Utrecht.) show
showpage
)";

inline const QString kDossierIban = QStringLiteral("NL91ABNA0417164300");

// What a tool printed (standard output, then its errors) and its exit code
// (-1 when it did not end normally).
struct DossierTool {
  int exitCode = -1;
  QByteArray out;
};

inline DossierTool runDossierTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          p.readAllStandardOutput() + p.readAllStandardError()};
}

// Writes the dossier as `pdfPath` (the PostScript beside it); an empty
// string when it worked, else Ghostscript's words.
inline QString writeDossierPdf(const QString& pdfPath) {
  const QString psPath = pdfPath + QStringLiteral(".ps");
  QFile ps(psPath);
  if (!ps.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + psPath;
  ps.write(kDossierPostScript);
  ps.close();
  const DossierTool gs = runDossierTool(
      QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                             QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-o"),
                             pdfPath, psPath});
  QFile::remove(psPath);
  if (gs.exitCode != 0) return QStringLiteral("gs: ") + QString::fromUtf8(gs.out);
  return {};
}

// The words of `pdftotext -bbox` named `word`, per page, as fractions of the
// page as shown (poppler gives word boxes in the turned frame).
inline QList<std::pair<int, QRectF>> wordBoxes(const QString& pdf, const QString& word) {
  const QString html = QString::fromUtf8(
      runDossierTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
  QList<std::pair<int, QRectF>> boxes;
  static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
  static const QRegularExpression wordRe(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  const QStringList pages = html.split(QStringLiteral("</page>"));
  for (int i = 0; i < pages.size(); ++i) {
    const auto pm = pageRe.match(pages[i]);
    if (!pm.hasMatch()) continue;
    double w = pm.captured(1).toDouble(), h = pm.captured(2).toDouble();
    auto it = wordRe.globalMatch(pages[i]);
    bool turned = false;
    QList<std::pair<QRectF, QString>> words;
    while (it.hasNext()) {
      const auto m = it.next();
      const QRectF r(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
      if (r.right() > w + 1) turned = true;
      words.append({r, m.captured(5)});
    }
    if (turned) std::swap(w, h);
    for (const auto& [r, text] : words) {
      if (text != word) continue;
      boxes.append({i, QRectF(r.left() / w, r.top() / h, r.width() / w, r.height() / h)});
    }
  }
  return boxes;
}

inline QByteArray dossierFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What is wrong with a redacted `copy`: a word of `gone` still in its text
// (any case) or, plain or in hex, in one of its decoded streams; `kept`
// missing from its text; qpdf finding fault with it. `scratch` is a file
// name the check may write. Empty when the copy is sound.
inline QStringList redactedCopyFaults(const QString& copy, const QStringList& gone, const QString& kept,
                                      const QString& scratch) {
  QStringList faults;
  const QString text = QString::fromUtf8(runDossierTool(QStringLiteral("pdftotext"), {copy, QStringLiteral("-")}).out);
  for (const QString& word : gone) {
    if (text.contains(word, Qt::CaseInsensitive)) faults << QStringLiteral("text holds ") + word;
  }
  if (!text.contains(kept)) faults << QStringLiteral("text lost ") + kept + QStringLiteral(": ") + text;
  const DossierTool q = runDossierTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                                                QStringLiteral("--decode-level=all"), copy, scratch});
  if (q.exitCode != 0 && q.exitCode != 3) faults << QStringLiteral("qpdf --qdf: ") + QString::fromUtf8(q.out);
  const QByteArray streams = dossierFileBytes(scratch);
  QFile::remove(scratch);
  if (streams.isEmpty()) faults << QStringLiteral("no decoded streams");
  for (const QString& word : gone) {
    if (streams.contains(word.toLatin1())) faults << QStringLiteral("a stream holds ") + word;
    if (streams.toLower().contains(word.toLatin1().toHex())) faults << QStringLiteral("a stream holds hex ") + word;
  }
  const DossierTool check = runDossierTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy});
  if (check.exitCode != 0) faults << QStringLiteral("qpdf --check: ") + QString::fromUtf8(check.out);
  return faults;
}

}  // namespace folvane::test
