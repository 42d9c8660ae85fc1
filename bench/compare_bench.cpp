// Document comparison on two generated 200-page documents (about 300 words a
// page, 50 scattered word changes, one inserted page): reading and comparing
// through the real core against pdftotext plus `diff --minimal`, the word
// comparison alone against `diff --minimal`, and the time and peak memory of
// the two bounded worst cases (a middle part past the edit bound, and the
// 1,000 × 1,000 page pairing table). Prints its figures; needs gs,
// pdftotext and diff.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_wait.h"
#include "bridge/api/pdf.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "core/compare/document_comparison.h"
#include "core/compare/pdf_comparison.h"

using namespace folvane::app;

namespace {

constexpr int kPages = 200, kWordsPerPage = 300, kChanges = 50;

using folvane::bench::wait;

double runTimed(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  if (out) *out = process.readAllStandardOutput();
  return timer.nsecsElapsed() / 1e9;
}

bool writePdf(const QString& path, const std::vector<QStringList>& pages) {
  QByteArray ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n/w { show ( ) show } def\n";
  for (const QStringList& words : pages) {
    ps += "/Helvetica findfont 9 scalefont setfont\n/y 800 def 40 y moveto\n";
    for (int i = 0; i < words.size(); ++i) {
      if (i > 0 && i % 16 == 0) ps += "/y y 12 sub def 40 y moveto\n";
      ps += "(" + words[i].toLatin1() + ") w\n";
    }
    ps += "showpage\n";
  }
  QFile source(path + ".ps");
  if (!source.open(QIODevice::WriteOnly)) return false;
  source.write(ps);
  source.close();
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + path, source.fileName()});
  gs.waitForFinished(-1);
  source.remove();
  return gs.exitCode() == 0;
}

QStringList wordList(const QStringList& pageTexts) {
  QStringList out;
  for (const QString& text : pageTexts)
    for (QStringView word : compareTokenTexts(text)) out << word.toString();
  return out;
}

void writeLines(const QString& path, const QStringList& words) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(words.join('\n').toUtf8() + "\n");
}

double seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

// Runs `work` in a child process: its time and its peak resident memory.
void timeAndPeak(const char* name, const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    const double s = seconds(work);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-44s %8.3f s   peak %6.1f MiB (whole process)\n", name, s, usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QRandomGenerator random(37);

  // The worst cases first, each in a child of a still small process.
  timeAndPeak("middle block past the 1,024 bound", [] {
    QStringList oldPage, newPage;
    for (int i = 0; i < 3000; ++i) oldPage << "o" + QString::number(i), newPage << "n" + QString::number(i);
    const DocumentComparison c = compareDocuments({{"begin " + oldPage.join(' ') + " eind"},
                                                   {"begin " + newPage.join(' ') + " eind"}});
    if (c.removed() != 3000) std::fprintf(stderr, "unexpected result\n");
  });
  timeAndPeak("1,000 x 1,000 page pairing", [] {
    QStringList oldPages, newPages;
    for (int p = 0; p < 1000; ++p) {
      oldPages << QStringLiteral("p%1 a b c").arg(p);
      newPages << QStringLiteral("p%1 a b d").arg(p);
    }
    const DocumentComparison c = compareDocuments({oldPages, newPages});
    if (c.pagePairs.size() != 1000) std::fprintf(stderr, "unexpected pairing\n");
  });

  std::vector<QStringList> oldPages;
  for (int p = 0; p < kPages; ++p) {
    QStringList words;
    for (int w = 0; w < kWordsPerPage; ++w) words << QStringLiteral("w%1").arg(random.bounded(5000));
    oldPages.push_back(words);
  }
  std::vector<QStringList> newPages = oldPages;
  for (int c = 0; c < kChanges; ++c)
    newPages[random.bounded(kPages)][random.bounded(kWordsPerPage)] = QStringLiteral("gewijzigd%1").arg(c);
  QStringList inserted;
  for (int w = 0; w < kWordsPerPage; ++w) inserted << QStringLiteral("extra%1").arg(w);
  newPages.insert(newPages.begin() + 120, inserted);
  const QString oldPath = dir.filePath("oud.pdf"), newPath = dir.filePath("nieuw.pdf");
  if (!writePdf(oldPath, oldPages) || !writePdf(newPath, newPages)) {
    std::fprintf(stderr, "Ghostscript could not write the documents\n");
    return 1;
  }

  // The outside tools: pdftotext of both files, then diff of the word lists.
  QByteArray oldText, newText;
  double tools = runTimed("pdftotext", {oldPath, "-"}, &oldText) + runTimed("pdftotext", {newPath, "-"}, &newText);
  const QStringList oldWords = wordList({QString::fromUtf8(oldText)});
  const QStringList newWords = wordList({QString::fromUtf8(newText)});
  writeLines(dir.filePath("oud.txt"), oldWords);
  writeLines(dir.filePath("nieuw.txt"), newWords);
  // The quickest of five runs, for both sides: the machine may be shared.
  double diff = 1e9;
  for (int run = 0; run < 5; ++run)
    diff = std::min(diff, runTimed("diff", {"--minimal", dir.filePath("oud.txt"), dir.filePath("nieuw.txt")}));
  tools += diff;

  // Our whole reading through the real core.
  qputenv(kCoreDirVariable, FOLVANE_DIST_DIR);
  if (!wait(CoreLib::instance().init()) || !wait(api::pdfInit())) return 1;
  auto older = PdfDocument::openFile(oldPath);
  auto newer = PdfDocument::openFile(newPath);
  if (!wait(older) || !wait(newer)) return 1;
  std::shared_ptr<PdfComparison> result;
  const double read = seconds([&] {
    auto reading = PdfComparison::read(older.result(), newer.result(), [] { return false; }, [](const QString&) {});
    if (wait(reading)) result = reading.result();
  });
  if (!result) return 1;

  // The word comparison alone on the same page texts as diff's lists.
  CompareInput input;
  for (const QString& page : QString::fromUtf8(oldText).split(u'\f')) input.oldPages << page;
  for (const QString& page : QString::fromUtf8(newText).split(u'\f')) input.newPages << page;
  DocumentComparison alone;
  double compare = 1e9;
  for (int run = 0; run < 5; ++run) compare = std::min(compare, seconds([&] { alone = compareDocuments(input); }));

  std::printf("%d + %d pages, %lld + %lld words, %d removed, %d added\n", older.result()->pageCount(),
              newer.result()->pageCount(), qlonglong(oldWords.size()), qlonglong(newWords.size()), result->removed(),
              result->added());
  std::printf("PdfComparison.read end to end                %8.3f s\n", read);
  std::printf("pdftotext x2 + diff --minimal                %8.3f s   ratio %.2f (goal at most 2.5)\n", tools,
              read / tools);
  std::printf("compareDocuments alone (best of 5)           %8.3f s\n", compare);
  std::printf("diff --minimal of the word lists (best of 5) %8.3f s   ratio %.2f (goal at most 1.0)\n", diff,
              compare / diff);
  result->dispose();
  return 0;
}
