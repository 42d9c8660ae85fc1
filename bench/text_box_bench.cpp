// A text box of 2000 characters in 40 runs, wrapped at 400 points: the time
// of measuring it, of one keystroke (the text changed and the box measured
// again) and of cutting it into PDF pieces, each against laying out the same
// text bare in one font at the same width (same run, same machine).
// Goals: measuring 1.5, a keystroke 2, the pieces 4 times the bare layout.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"

using namespace folvane::app;

namespace {

// The median time of one call in microseconds.
double medianMicros(int rounds, const std::function<void()>& call) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer t;
    t.start();
    call();
    times.push_back(t.nsecsElapsed() / 1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

QString words(int length) {
  const QStringList pool{"factuur", "bedrag", "datum", "klant", "omschrijving", "totaal", "btw", "levering",
                         "Amsterdam", "handtekening", "akkoord", "pagina", "het", "een", "van", "voor"};
  QString text;
  for (int i = 0; text.size() < length; ++i) text += pool[(i * 7) % pool.size()] + u' ';
  return text.left(length);
}

// Every other call types a letter in the middle, the others take it out.
QString typedOrErased(const QString& text, int& count) {
  QString changed = text;
  if (count++ % 2 == 0) {
    changed.insert(text.size() / 2, u'x');
  } else {
    changed.remove((text.size() - 1) / 2, 1);
  }
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  constexpr int kLength = 2000;
  constexpr int kRuns = 40;
  constexpr double kWrap = 400;
  constexpr int kRounds = 200;

  TextPlacement box(0, QRectF(0.1, 0.1, 0.5, 0.5), words(kLength), 11, QColor(Qt::black), false, false,
                    TextFont::helvetica());
  box.wrapWidthPt = kWrap;
  QList<RunStyle> styles = box.charStyles();
  for (int i = 0; i < styles.size(); ++i) {
    const int run = i / (kLength / kRuns);
    styles[i].bold = run % 2 == 1;
    styles[i].italic = run % 4 == 3;
    styles[i].color = run % 3 == 2 ? QColor(Qt::darkBlue) : QColor(Qt::black);
  }
  box.setCharStyles(styles);
  std::printf("text box: %lld characters in %lld runs, wrapped at %.0f pt\n", static_cast<long long>(box.text.size()),
              static_cast<long long>(box.runs.size()), kWrap);

  const QFont font = textBoxFont(box.font, false, false, box.sizePt);
  const QString bareText = box.text;
  const double bare = medianMicros(kRounds, [&] {
    QTextLayout layout(bareText, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(kWrap);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
  });

  double sink = 0;
  const double measure = medianMicros(kRounds, [&] { sink += box.measured().size.height(); });

  EditSession session(nullptr, false);
  int keystroke = 0;
  const double typing = medianMicros(kRounds, [&] {
    box.replaceText(typedOrErased(box.text, keystroke));
    session.remeasure(box);
  });

  int edit = 0;
  const double replaceOnly = medianMicros(kRounds, [&] { box.replaceText(typedOrErased(box.text, edit)); });
  const double remeasureOnly = medianMicros(kRounds, [&] { session.remeasure(box); });
  std::printf("  of which the text change:   %8.1f us, measuring again %.1f us\n", replaceOnly, remeasureOnly);

  const double segments = medianMicros(kRounds, [&] { sink += box.pdfSegments().size(); });

  std::printf("bare QTextLayout, one font:   %8.1f us\n", bare);
  std::printf("measured():                   %8.1f us  ratio %.2f (goal 1.5)\n", measure, measure / bare);
  std::printf("keystroke (setText+remeasure): %7.1f us  ratio %.2f (goal 2)\n", typing, typing / bare);
  std::printf("pdfSegments():                %8.1f us  ratio %.2f (goal 4)\n", segments, segments / bare);
  return sink < 0 ? 1 : 0;
}
