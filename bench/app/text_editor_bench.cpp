// The inline editor of existing text on a window (offscreen, as the
// viewer's editing benchmark), loaded as the program loads it from the
// program folder's QML module, with a generated page holding one block of
// about 1,500 characters. Prints keystroke to frame (p50, p95) typing into
// that block's editor, against the same in a plain TextArea holding the
// same text in the editor's font (goal: p95 at most 1.3 times).
//
//   QT_QPA_PLATFORM=offscreen build/bench/text_editor_bench [--keys N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "window_bench.h"

using namespace folvane::bench;

namespace {

constexpr int kLines = 25;

// One paragraph of 25 lines of 60 characters in DejaVu Sans.
void writeFixture(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  for (int line = 0; line < kLines; ++line)
    p.drawText(QPointF(50, 170 + line * 12.5),
               QStringLiteral("Regel %1 de snelle bruine vos springt over de luie hond heen.")
                   .arg(line + 10)
                   .left(60));
}

// The largest visible item named `name`.
QQuickItem* largest(QQuickItem* item, const QString& name, QQuickItem* best = nullptr) {
  if (item->objectName() == name && item->isVisible() &&
      (!best || item->width() * item->height() > best->width() * best->height()))
    best = item;
  for (QQuickItem* child : item->childItems()) best = largest(child, name, best);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("keys"), QStringLiteral("Keystrokes measured in each field."), QStringLiteral("n"),
                  QStringLiteral("300")});
  args.process(app);
  const int keys = std::max(10, args.value(QStringLiteral("keys")).toInt());

  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("tekst.pdf"));
  writeFixture(pdfPath);
  if (qEnvironmentVariableIsEmpty("FOLVANE_CORE_DIR")) qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());

  QQmlEngine engine;
  QQuickWindow* window = openOnFirstPage(engine, QStringList{pdfPath},
                                           "  TextArea { objectName: 'plainField'; x: 20; y: 200; width: 600; wrapMode: TextEdit.Wrap\n"
                                           "    textFormat: TextEdit.PlainText; visible: false }\n",
                                           "import QtQuick.Controls\n");
  if (!window) return 1;
  QQuickItem* root = window->contentItem();
  QObject* state = viewerStateIn(window);

  // --- the block's editor, opened with the text tool
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("text")));
  QQuickItem* hotspot = nullptr;
  if (!spinUntil([&] { return (hotspot = largest(root, QStringLiteral("textHotspot"))) != nullptr; }, 30000)) {
    std::fprintf(stderr, "de tekst op de pagina kreeg geen vlak om te bewerken\n");
    return 1;
  }
  const QPointF at = hotspot->mapToScene(QPointF(hotspot->width() / 2, hotspot->height() / 2));
  sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
  sendMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
  QQuickItem* field = nullptr;
  if (!spinUntil(
          [&] {
            field = findIn(root, QStringLiteral("inlineTextField"));
            return field && field->hasActiveFocus();
          },
          10000)) {
    std::fprintf(stderr, "de tekst ging niet open om te bewerken\n");
    return 1;
  }
  const QString text = field->property("text").toString();
  const QFont font = field->property("font").value<QFont>();
  const double width = field->width();
  QMetaObject::invokeMethod(field, "select", Q_ARG(int, text.size() / 2), Q_ARG(int, text.size() / 2));
  settle(200);
  const std::vector<double> editor = keystrokeToFrame(window, keys);
  sendKey(window, Qt::Key_Escape, Qt::NoModifier);
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("read")));
  settle(300);

  // --- the same in a plain TextArea
  QQuickItem* plain = findIn(root, QStringLiteral("plainField"));
  plain->setProperty("text", text);
  plain->setProperty("font", font);
  plain->setWidth(width + 24);
  plain->setVisible(true);
  plain->forceActiveFocus();
  QMetaObject::invokeMethod(plain, "select", Q_ARG(int, text.size() / 2), Q_ARG(int, text.size() / 2));
  settle(200);
  const std::vector<double> plainKeys = keystrokeToFrame(window, keys);

  std::printf("Editing existing text on %s: a block of %lld characters in %s %.1f px\n",
              qPrintable(QGuiApplication::platformName()), static_cast<long long>(text.size()),
              qPrintable(font.family()), font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF());
  printFigures("Keystroke to frame in the block's editor", editor, plainKeys, "plain TextArea", 1.3);
  delete window;
  return 0;
}
