// Importing a photo of a signature against decoding the same picture for
// placing: SignatureImage.process of a 4000 x 3000 JPEG and
// PickedImage.decode of the same bytes, best of several runs each, in the
// same run. Goal: the ratio at most 1.5.
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cstdio>

#include "bench_wait.h"
#include "core/edit_session/picked_image.h"
#include "core/signatures/signature_image.h"

using namespace folvane::app;

namespace {

// A photo of paper with a signature: a grey-white gradient with noise and
// dark strokes.
QByteArray photo() {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QRandomGenerator random(28);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int v = 225 + (x + y) * 25 / 7000 + int(random.bounded(6));
      row[x] = qRgb(std::min(v, 255), std::min(v, 255), std::min(v - 4, 255));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(20, 25, 70), 14, Qt::SolidLine, Qt::RoundCap));
  QPainterPath path(QPointF(800, 1600));
  for (int i = 0; i < 12; ++i) path.quadTo(QPointF(900 + i * 200, 1100 + (i % 2) * 900), QPointF(1000 + i * 200, 1500));
  painter.drawPath(path);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

template <typename Run>
double bestMs(Run run, int rounds) {
  double best = 1e18;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!run()) return -1;
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QByteArray bytes = photo();
  std::printf("photo: 4000 x 3000 JPEG, %lld bytes\n", static_cast<long long>(bytes.size()));
  const int rounds = 5;
  const double decode = bestMs([&] { return folvane::bench::wait(PickedImage::decode(bytes)); }, rounds);
  const double process = bestMs([&] { return folvane::bench::wait(SignatureImage::process(bytes, true)); }, rounds);
  if (decode <= 0 || process <= 0) return 1;
  std::printf("PickedImage.decode:        %8.1f ms (best of %d)\n", decode, rounds);
  std::printf("SignatureImage.process:    %8.1f ms (best of %d)\n", process, rounds);
  std::printf("ratio process / decode:    %8.2f (goal <= 1.5)\n", process / decode);
  return 0;
}
