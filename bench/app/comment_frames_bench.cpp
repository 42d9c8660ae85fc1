// Frame times over a page with 500 of one's own notes, in the running
// viewer (offscreen, as the viewer's editing benchmark), loaded as the program
// loads it from the program folder's QML module. Prints the frame time (p50,
// p95) while scrolling over that page and while dragging one of its notes
// with the comment tool, each against scrolling the same page without notes
// (goal: p95 at most 1.5 times). Each document is measured in a process of
// its own (this program started again with --measure).
//
//   QT_QPA_PLATFORM=offscreen build/bench/comment_frames_bench [--steps N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../pdf_objects.h"

#include "window_bench.h"

using namespace folvane::bench;

namespace {

constexpr int kNotes = 500, kPages = 3;

// Three A4 pages with a line of text each; the first holds `notes` sticky
// notes of 20 points by "Anna" in a grid.
QByteArray notesDocument(int notes) {
  folvane::bench::PdfObjects pdf;
  std::string kids, annots;
  const int firstPage = 3, firstNote = firstPage + 2 * kPages;
  for (int p = 0; p < kPages; ++p) kids += std::to_string(firstPage + 2 * p) + " 0 R ";
  for (int i = 0; i < notes; ++i) annots += std::to_string(firstNote + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + kids + "] >>");
  for (int p = 0; p < kPages; ++p) {
    const std::string text = "BT /F1 24 Tf 60 700 Td (Pagina " + std::to_string(p + 1) + ") Tj ET";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(firstPage + 2 * p + 1) +
            " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>" +
            (p == 0 && notes > 0 ? " /Annots [" + annots + "]" : std::string()) + " >>");
    pdf.add("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  for (int i = 0; i < notes; ++i) {
    const int x = 20 + (i % 25) * 22, y = 800 - (i / 25) * 38;
    pdf.add("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /NM (n" + std::to_string(i) +
            ") /T (Anna) /M (D:20250101120000Z) /Contents (Notitie " + std::to_string(i) + ") >>");
  }
  const std::string bytes = pdf.finish();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QQuickItem* findPrefix(QQuickItem* item, const QString& prefix) {
  if (item->objectName().startsWith(prefix) && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findPrefix(child, prefix)) return found;
  }
  return nullptr;
}

void printSamples(const char* what, const std::vector<double>& ms) {
  std::printf("%s %zu %.3f %.3f\n", what, ms.size(), percentile(ms, 0.5), percentile(ms, 0.95));
}

// Opens a document with `notes` notes on its first page and prints the frame
// times: "scroll n p50 p95" and, with notes, "drag n p50 p95".
int measure(int notes, int steps) {
  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("notities.pdf"));
  {
    QFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(notesDocument(notes));
  }
  if (qEnvironmentVariableIsEmpty("FOLVANE_CORE_DIR")) qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
  {
    // The notes are one's own: the profile's name is theirs.
    QSettings settings(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/settings.ini",
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("profile.name"), QStringLiteral("Anna"));
  }

  QQmlEngine engine;
  QQuickWindow* window = openOnFirstPage(engine, QStringList{pdfPath});
  if (!window) return 1;
  QQuickItem* root = window->contentItem();
  QObject* state = viewerStateIn(window);
  if (notes > 0 && !spinUntil([&] { return findPrefix(root, QStringLiteral("commentHit-")) != nullptr; }, 30000)) {
    std::fprintf(stderr, "de notities kwamen niet op de pagina\n");
    return 1;
  }
  settle(300);

  // Scrolling back and forth over the first page (its height and a half).
  QQuickItem* page = findIn(root, QStringLiteral("pageImage-0"));
  QQuickItem* column = findIn(root, QStringLiteral("pageColumn"));
  const double end = std::min(page->height() * 1.5,
                              std::max(1.0, column->property("contentHeight").toDouble() - column->height()));
  const std::vector<double> scrolling = frameTimes(window, steps, [&](int i) {
    const double y = (i / 40) % 2 == 0 ? (i % 40) * end / 40 : end - (i % 40) * end / 40;
    column->setProperty("contentY", y);
  });
  printSamples("scroll", scrolling);
  if (notes == 0) {
    delete window;
    return 0;
  }

  // Dragging one of the notes with the comment tool.
  column->setProperty("contentY", 0.0);
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("comment")));
  settle(500);
  QQuickItem* hit = findIn(root, QStringLiteral("commentHit-0:250"));
  if (!hit) hit = findPrefix(root, QStringLiteral("commentHit-"));
  if (!hit) {
    std::fprintf(stderr, "geen notitie om te slepen\n");
    return 1;
  }
  const QPointF grip = hit->mapToScene(QPointF(hit->width() / 2, hit->height() / 2));
  sendMouse(window, QEvent::MouseButtonPress, grip, Qt::LeftButton);
  const std::vector<double> dragging = frameTimes(window, steps, [&](int i) {
    const double dx = 150 * std::sin(i / 20.0);
    sendMouse(window, QEvent::MouseMove, grip + QPointF(dx + 10, 5 + i % 30), Qt::LeftButton);
  });
  // Let go where it was taken: a move of at most 2 px snaps back.
  sendMouse(window, QEvent::MouseMove, grip, Qt::LeftButton);
  sendMouse(window, QEvent::MouseButtonRelease, grip, Qt::NoButton);
  printSamples("drag", dragging);
  settle(300);
  delete window;
  return 0;
}

struct Samples {
  double p50 = 0, p95 = 0;
  long long count = 0;
};

// Runs this program with --measure and reads its figures; false on failure.
bool runMeasure(const QString& self, int notes, int steps, Samples& scroll, Samples& drag) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, {QStringLiteral("--measure"), QString::number(notes), QStringLiteral("--steps"),
                     QString::number(steps)});
  if (!child.waitForFinished(600000) || child.exitCode() != 0) return false;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 4) continue;
    Samples s{f[2].toDouble(), f[3].toDouble(), f[1].toLongLong()};
    if (f[0] == "scroll") scroll = s;
    if (f[0] == "drag") drag = s;
  }
  return scroll.count > 0;
}

void printRatio(const char* what, const Samples& mine, const Samples& base) {
  std::printf("%s\n", what);
  std::printf("  samples:        %8lld / %lld\n", mine.count, base.count);
  std::printf("  p50:            %8.2f ms   scrolling without notes %8.2f ms   ratio %.2f\n", mine.p50, base.p50,
              base.p50 > 0 ? mine.p50 / base.p50 : 0);
  std::printf("  p95:            %8.2f ms   scrolling without notes %8.2f ms   ratio %.2f\n", mine.p95, base.p95,
              base.p95 > 0 ? mine.p95 / base.p95 : 0);
  std::printf("  goal:           p95 ratio at most 1.5\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("steps"), QStringLiteral("Frames measured in each case."), QStringLiteral("n"),
                  QStringLiteral("240")});
  args.addOption({QStringLiteral("measure"), QStringLiteral("Measure one document with this many notes."),
                  QStringLiteral("notes")});
  args.process(app);
  const int steps = std::max(40, args.value(QStringLiteral("steps")).toInt());
  if (args.isSet(QStringLiteral("measure"))) return measure(args.value(QStringLiteral("measure")).toInt(), steps);

  Samples plain, notesScroll, notesDrag, unused;
  if (!runMeasure(QCoreApplication::applicationFilePath(), 0, steps, plain, unused) ||
      !runMeasure(QCoreApplication::applicationFilePath(), kNotes, steps, notesScroll, notesDrag) ||
      notesDrag.count == 0) {
    std::fprintf(stderr, "meten mislukt\n");
    return 1;
  }
  std::printf("Comments on a page with %d own notes, on %s\n", kNotes, qPrintable(QGuiApplication::platformName()));
  printRatio("Frame time scrolling over the page with the notes", notesScroll, plain);
  printRatio("Frame time dragging one of the notes", notesDrag, plain);
  return 0;
}
