#pragma once
// Test documents written by Ghostscript from a PostScript program, and what
// poppler's pdftotext reads from them: an outside view of the pages' words.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <vector>

namespace folvane::test {

// Runs a program to its end; its standard output, or none when it failed.
inline std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                         int timeoutMs = 60000) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  const QByteArray out = process.readAllStandardOutput();
  // diff answers 1 when the inputs differ.
  if (process.exitCode() != 0 && !(program == "diff" && process.exitCode() == 1)) return std::nullopt;
  return out;
}

// A4 pages of Helvetica 11 pt, eight words a line from the top left.
inline bool writeGhostscriptPdf(const QString& path, const std::vector<QStringList>& pages) {
  QByteArray ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                  "/w { show ( ) show } def\n";
  for (const QStringList& words : pages) {
    ps += "/Helvetica findfont 11 scalefont setfont\n/y 770 def 72 y moveto\n";
    for (int i = 0; i < words.size(); ++i) {
      if (i > 0 && i % 8 == 0) ps += "/y y 16 sub def 72 y moveto\n";
      ps += "(" + words[i].toLatin1() + ") w\n";
    }
    ps += "showpage\n";
  }
  const QString source = path + ".ps";
  {
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(ps) != ps.size()) return false;
  }
  const bool ok = runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                 "-sOutputFile=" + path, source})
                      .has_value();
  QFile::remove(source);
  return ok;
}

// The words pdftotext reads from each page, in its reading order.
inline std::optional<std::vector<QStringList>> pdftotextWords(const QString& path, int pageCount) {
  std::vector<QStringList> pages;
  for (int page = 1; page <= pageCount; ++page) {
    const auto text = runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                                            "-enc", "UTF-8", path, "-"});
    if (!text) return std::nullopt;
    pages.push_back(QString::fromUtf8(*text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
  }
  return pages;
}

// One word's box from pdftotext -bbox: points, origin top left.
struct ToolWordBox {
  int page = 0;  // 0-based
  QString word;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::optional<std::vector<ToolWordBox>> pdftotextBoxes(const QString& path) {
  const auto html = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", path, "-"});
  if (!html) return std::nullopt;
  std::vector<ToolWordBox> boxes;
  QXmlStreamReader xml(*html);
  int page = -1;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"page") ++page;
    if (xml.name() != u"word") continue;
    ToolWordBox box;
    box.page = page;
    const auto attributes = xml.attributes();
    box.xMin = attributes.value("xMin").toDouble();
    box.yMin = attributes.value("yMin").toDouble();
    box.xMax = attributes.value("xMax").toDouble();
    box.yMax = attributes.value("yMax").toDouble();
    box.word = xml.readElementText();
    boxes.push_back(box);
  }
  return boxes;
}

// The lines only in the first (<) and only in the second (>) list, by
// `diff --minimal` on the lists written one word a line.
struct ToolDiff {
  QStringList removed, added;
};

inline std::optional<ToolDiff> diffMinimal(const QString& folder, const QStringList& oldWords,
                                           const QStringList& newWords) {
  const QString oldPath = folder + "/old.txt", newPath = folder + "/new.txt";
  for (const auto& [p, words] : {std::pair{oldPath, oldWords}, std::pair{newPath, newWords}}) {
    QFile file(p);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    for (const QString& w : words) file.write(w.toUtf8() + "\n");
  }
  const auto out = runTool("diff", {"--minimal", oldPath, newPath});
  if (!out) return std::nullopt;
  ToolDiff diff;
  for (const QString& line : QString::fromUtf8(*out).split('\n')) {
    if (line.startsWith("< ")) diff.removed << line.mid(2);
    if (line.startsWith("> ")) diff.added << line.mid(2);
  }
  return diff;
}

// Two twelve-page documents of unique words with known changes: words
// replaced on page 2, a sentence inserted on page 7, page 5 removed and a new
// page after page 9.
struct OracleDocuments {
  std::vector<QStringList> oldPages, newPages;
  QStringList replaced, replacements, inserted, newPageWords, removedPageWords;
};

inline OracleDocuments oracleDocuments() {
  OracleDocuments d;
  for (int p = 1; p <= 12; ++p) {
    QStringList words;
    for (int w = 0; w < 40; ++w) words << QStringLiteral("p%1w%2").arg(p).arg(w);
    d.oldPages.push_back(words);
  }
  d.newPages = d.oldPages;
  for (int w : {5, 6, 21}) {
    d.replaced << d.newPages[1][w];
    d.newPages[1][w] = QStringLiteral("vervangen%1").arg(w);
    d.replacements << d.newPages[1][w];
  }
  d.inserted = {"Deze", "zin", "is", "nieuw", "ingevoegd."};
  for (int i = 0; i < d.inserted.size(); ++i) d.newPages[6].insert(17 + i, d.inserted[i]);
  for (int w = 0; w < 12; ++w) d.newPageWords << QStringLiteral("extra%1").arg(w);
  d.newPages.insert(d.newPages.begin() + 9, d.newPageWords);
  d.removedPageWords = d.oldPages[4];
  d.newPages.erase(d.newPages.begin() + 4);
  return d;
}

}  // namespace folvane::test
