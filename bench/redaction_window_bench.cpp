// Searching and marking in the running program on a real window (run it
// under Xvfb), on a generated 1000-page document, against the bare core
// calls on the same file:
// 1. Ctrl+F and "Zwaluw" typed, with the viewer at page 1 and the word only
//    on page 701, to the frame that shows its hit highlighted (less the
//    220 ms wait after typing), against pdfSearchPage called for pages 0 to
//    700 (goal 1.2);
// 2. "Alle 1000 markeren" in the search-and-mark dialog for "Kenmerk" (on
//    every page) to the frame that shows the badge "1000 gebieden
//    gemarkeerd" and the marks of the pages in view, against the
//    pdfFindText call alone (goal 1.5).
// The core calls are timed in a second run of this program (--baseline,
// offscreen), so that the window's program has the core to itself.
//
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bench/redaction_window_bench
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/window_bench.h"
#include "app_bench.h"
#include "bridge/api/redact.h"
#include "bridge/api/search.h"
#include "report_pages.h"
#include "support/program_window.h"

using folvane::bench::median;
using folvane::bench::spin;

namespace {

constexpr int kPages = 1000, kTarget = 700, kRounds = 3;
constexpr double kDebounceMs = 220;

// The core calls alone: prints "<search ms> <find ms>" (medians).
int baseline(const QString& pdf) {
  using namespace folvane::app;
  if (!folvane::bench::startCore()) return 1;
  auto opened = PdfDocument::openFile(pdf);
  if (!folvane::bench::wait(opened)) return 1;
  const std::shared_ptr<PdfDocument> doc = opened.result();
  std::vector<double> search, find;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer t;
    t.start();
    for (int page = 0; page <= kTarget; ++page) {
      if (!folvane::bench::wait(api::pdfSearchPage(doc->handle(), quint32(page), QStringLiteral("Zwaluw"), false))) {
        return 1;
      }
    }
    search.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    if (!folvane::bench::wait(api::pdfFindText(doc->handle(), QStringLiteral("Kenmerk"), false))) return 1;
    find.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("%f %f\n", median(search), median(find));
  doc->close();
  return 0;
}

class Program {
 public:
  explicit Program(QQuickWindow* window) : window_(window) {
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames_; });
  }

  QQuickItem* item(const QString& name) const {
    return window_ ? folvane::bench::findIn(window_->contentItem(), name) : nullptr;
  }
  QQuickItem* shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible() ? found : nullptr;
  }
  QObject* viewerState() const {
    QQuickItem* viewer = item(QStringLiteral("viewer"));
    return viewer ? viewer->property("viewerState").value<QObject*>() : nullptr;
  }
  QObject* canvas() const {
    QObject* state = viewerState();
    return state ? state->property("canvas").value<QObject*>() : nullptr;
  }

  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    folvane::bench::sendKey(window_, key, mods, text);
  }
  void type(const QString& text) {
    for (const QChar c : text) key(Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, QString(c));
  }
  bool click(const QString& name) {
    QQuickItem* button = shown(name);
    return button && QMetaObject::invokeMethod(button, "clicked");
  }
  // Waits until the named field is shown and has the keyboard focus.
  bool focused(const QString& name) const {
    return spin(
        [&] {
          QQuickItem* field = shown(name);
          return field && field->hasActiveFocus();
        },
        10000);
  }
  // Waits for `done`, then for the next frame shown.
  bool untilDrawn(const std::function<bool()>& done) {
    if (!spin(done, 120000)) return false;
    const int before = frames_;
    window_->update();
    return spin([&] { return frames_ > before; }, 10000);
  }
  bool goToFirstPage() {
    QMetaObject::invokeMethod(canvas(), "goToPage", Q_ARG(int, 0), Q_ARG(bool, false));
    return spin([&] { return canvas()->property("currentPage").toInt() == 0; }, 10000);
  }
  int searchCurrent() const {
    QObject* search = viewerState()->property("search").value<QObject*>();
    return search ? search->property("current").toInt() : -1;
  }
  int marks() const {
    QObject* session = viewerState()->property("session").value<QObject*>();
    return session ? session->property("redactionCount").toInt() : -1;
  }
  bool hitDrawnOn(int page) const {
    QQuickItem* layer = item(QStringLiteral("searchHighlights-%1").arg(page));
    if (!layer || !layer->isVisible()) return false;
    for (QQuickItem* child : layer->childItems()) {
      if (child->width() > 0 && child->height() > 0) return true;
    }
    return false;
  }
  // Whether a redaction mark is shown (on the pages in view: the rows the
  // page column keeps).
  bool marksDrawn() const { return window_ && markIn(window_->contentItem()); }
  static bool markIn(QQuickItem* item) {
    if (item->objectName().startsWith(QStringLiteral("mark-")) && item->isVisible()) return true;
    for (QQuickItem* child : item->childItems()) {
      if (markIn(child)) return true;
    }
    return false;
  }
  QString badge() const {
    QQuickItem* badge = shown(QStringLiteral("redact-badge"));
    if (!badge || badge->childItems().isEmpty()) return {};
    return badge->childItems().first()->property("text").toString();
  }

 private:
  QPointer<QQuickWindow> window_;
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--baseline") {
    folvane::bench::useOffscreen();
    QGuiApplication app(argc, argv);
    return baseline(QString::fromLocal8Bit(argv[2]));
  }
  QGuiApplication app(argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QString pdf = home.filePath(QStringLiteral("verslag.pdf"));
  {
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(folvane::bench::toBytes(folvane::bench::reportPages(kPages, kTarget)));
  }

  QProcess base;
  base.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--baseline"), pdf});
  if (!base.waitForFinished(600000) || base.exitCode() != 0) {
    std::fprintf(stderr, "the baseline run failed: %s\n", base.readAllStandardError().constData());
    return 1;
  }
  const QList<QByteArray> figures = base.readAllStandardOutput().trimmed().split(' ');
  if (figures.size() != 2) return 1;
  const double directSearch = figures[0].toDouble(), directFind = figures[1].toDouble();

  QQmlEngine engine;
  QString error;
  std::unique_ptr<QQuickWindow> window(folvane::test::openProgramWindow(engine, home, {pdf}, 1360, error));
  if (!window || !error.isEmpty()) {
    std::fprintf(stderr, "no program window: %s\n", qPrintable(error));
    return 1;
  }
  Program program(window.get());
  if (!spin([&] {
        QQuickItem* page = program.item(QStringLiteral("pageImage-0"));
        return page && page->property("hasImage").toBool() && program.canvas();
      }, 120000)) {
    std::fprintf(stderr, "the first page was not drawn\n");
    return 1;
  }
  folvane::bench::spin([] { return false; }, 400);  // the fade-in

  // Each round types the word differently, so that it is a new query.
  const QStringList spellings = {QStringLiteral("Zwaluw"), QStringLiteral("zwaluw"), QStringLiteral("ZWALUW")};
  std::vector<double> searching;
  for (int round = 0; round < kRounds; ++round) {
    if (!program.goToFirstPage()) return 1;
    folvane::bench::spin([] { return false; }, 300);
    QElapsedTimer t;
    t.start();
    program.key(Qt::Key_F, Qt::ControlModifier);
    if (!program.focused(QStringLiteral("search-field"))) {
      std::fprintf(stderr, "no search field\n");
      return 1;
    }
    program.type(spellings[round]);
    // The cheap test first: walking the items at every turn of the loop
    // would take the time it measures.
    if (!program.untilDrawn([&] { return program.searchCurrent() >= 0 && program.hitDrawnOn(kTarget); })) {
      std::fprintf(stderr, "the hit on page %d was not drawn\n", kTarget + 1);
      return 1;
    }
    searching.push_back(t.nsecsElapsed() / 1e6 - kDebounceMs);
    program.key(Qt::Key_Escape);
    if (!spin([&] { return !program.shown(QStringLiteral("search-field")); }, 10000)) return 1;
  }
  std::printf("a %d-page document, median of %d rounds\n", kPages, kRounds);
  std::printf("pdfSearchPage for pages 0-%d:                 %8.1f ms\n", kTarget, directSearch);
  std::printf("Ctrl+F, typed, to the hit drawn on page %d:  %8.1f ms  ratio %.2f (goal 1.2)\n", kTarget + 1,
              median(searching), median(searching) / directSearch);

  if (!program.goToFirstPage()) return 1;
  program.key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  if (!spin([&] { return program.shown(QStringLiteral("redactBar")) != nullptr; }, 10000)) {
    std::fprintf(stderr, "Z did not take the redaction tool\n");
    return 1;
  }
  const QString allMarked = QStringLiteral("Alle %1 markeren").arg(kPages);
  const QString badge = QStringLiteral("%1 gebieden gemarkeerd").arg(kPages);
  std::vector<double> marking;
  for (int round = 0; round < kRounds; ++round) {
    if (!program.click(QStringLiteral("redact-search"))) return 1;
    if (!program.focused(QStringLiteral("redact-query"))) {
      std::fprintf(stderr, "no search-and-mark dialog\n");
      return 1;
    }
    program.type(QStringLiteral("Kenmerk"));
    program.key(Qt::Key_Return);
    if (!spin([&] {
          QQuickItem* main = program.shown(QStringLiteral("redact-main"));
          return main && main->isEnabled() && main->property("text").toString() == allMarked;
        }, 120000)) {
      std::fprintf(stderr, "no \"%s\"\n", qPrintable(allMarked));
      return 1;
    }
    QElapsedTimer t;
    t.start();
    program.click(QStringLiteral("redact-main"));
    if (!program.untilDrawn(
            [&] { return program.marks() == kPages && program.badge() == badge && program.marksDrawn(); })) {
      std::fprintf(stderr, "the badge shows \"%s\"\n", qPrintable(program.badge()));
      return 1;
    }
    marking.push_back(t.nsecsElapsed() / 1e6);
    if (!program.click(QStringLiteral("redact-clear"))) return 1;
    if (!spin([&] { return program.badge().isEmpty(); }, 10000)) return 1;
    folvane::bench::spin([] { return false; }, 300);
  }
  std::printf("pdfFindText alone:                             %8.1f ms\n", directFind);
  std::printf("\"%s\" to the badge and marks drawn:  %8.1f ms  ratio %.2f (goal 1.5)\n", qPrintable(allMarked),
              median(marking), median(marking) / directFind);
  return 0;
}
