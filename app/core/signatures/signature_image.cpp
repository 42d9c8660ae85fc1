#include "core/signatures/signature_image.h"

#include <QBuffer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/async/async_task.h"
#include "core/async/user_error.h"

namespace folvane::app {

namespace {

constexpr int kOpaqueAlpha = 250;
constexpr double kClearFrom = 222;
constexpr double kFadeFrom = 150;
constexpr int kInkAlpha = 16;

int roundHalfAway(double v) { return int(std::lround(v)); }

// The pixel work on a worker, from the decoded picture (plain values only).
QFuture<SignatureImage::Result> runOnWorker(const PickedImage& decoded, bool removeBackground) {
  SignatureImage::Job job;
  job.rgba = decoded.rgba;
  job.width = decoded.width;
  job.height = decoded.height;
  job.removeBackground = removeBackground;
  return QtConcurrent::run([job = std::move(job)] { return SignatureImage::_process(job); });
}

PickedImage pickedFrom(const SignatureImage::Result& result) {
  PickedImage picked;
  picked.image = SignatureImage::fromRgba(result.premultiplied, result.width, result.height);
  picked.rgba = result.rgba;
  picked.width = result.width;
  picked.height = result.height;
  return picked;
}

Async<PickedImage> processSteps(QByteArray bytes, bool removeBackground) {
  QFuture<SignatureImage::Result> work;
  {
    // The decoded display image is released before the worker starts.
    const PickedImage decoded = co_await PickedImage::decode(bytes, SignatureImage::kLongestSide);
    work = runOnWorker(decoded, removeBackground);
  }
  const SignatureImage::Result result = co_await work;
  co_return pickedFrom(result);
}

}  // namespace

QFuture<PickedImage> SignatureImage::process(const QByteArray& bytes, bool removeBackground) {
  return processSteps(bytes, removeBackground);
}

SignatureImage::Result SignatureImage::_process(const Job& job) {
  const int w = job.width, h = job.height;
  const qsizetype count = qsizetype(w) * h;
  if (w <= 0 || h <= 0 || job.rgba.size() < count * 4) throw UserError(noInkText());
  QByteArray px = job.rgba.left(count * 4);
  auto* p = reinterpret_cast<unsigned char*>(px.data());

  bool opaque = true;
  for (qsizetype i = 0; i < count && opaque; ++i)
    if (p[i * 4 + 3] < kOpaqueAlpha) opaque = false;

  if (job.removeBackground && opaque) {
    for (qsizetype i = 0; i < count; ++i) {
      unsigned char* q = p + i * 4;
      const double l = 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2];
      if (l >= kClearFrom)
        q[3] = 0;
      else if (l > kFadeFrom)
        q[3] = static_cast<unsigned char>(roundHalfAway((kClearFrom - l) / 72.0 * 255.0));
    }
  }

  int minX = w, maxX = -1, minY = h, maxY = -1;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = p + qsizetype(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      if (row[x * 4 + 3] > kInkAlpha) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (maxX < 0) throw UserError(noInkText());

  const int m = std::max(2, roundHalfAway((maxX - minX) * 0.02));
  const int x0 = std::max(0, minX - m), x1 = std::min(w - 1, maxX + m);
  const int y0 = std::max(0, minY - m), y1 = std::min(h - 1, maxY + m);
  Result r;
  r.width = x1 - x0 + 1;
  r.height = y1 - y0 + 1;
  r.rgba.resize(qsizetype(r.width) * r.height * 4);
  for (int y = 0; y < r.height; ++y)
    memcpy(r.rgba.data() + qsizetype(y) * r.width * 4, p + (qsizetype(y0 + y) * w + x0) * 4, size_t(r.width) * 4);
  r.premultiplied = r.rgba;
  auto* pm = reinterpret_cast<unsigned char*>(r.premultiplied.data());
  const qsizetype n = qsizetype(r.width) * r.height;
  for (qsizetype i = 0; i < n; ++i) {
    unsigned char* q = pm + i * 4;
    const unsigned a = q[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>((q[c] * a + 127) / 255);
  }
  return r;
}

QImage SignatureImage::fromRgba(const QByteArray& premultiplied, int width, int height) {
  if (width <= 0 || height <= 0 || premultiplied.size() < qsizetype(width) * height * 4) return {};
  QImage wrapped(reinterpret_cast<const uchar*>(premultiplied.constData()), width, height, width * 4,
                 QImage::Format_RGBA8888_Premultiplied);
  return wrapped.copy();
}

QByteArray SignatureImage::encodePngNow(const PickedImage& picked) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (picked.image.isNull() || !picked.image.save(&buffer, "PNG"))
    throw UserError(QStringLiteral("de afbeelding van de handtekening kon niet worden opgeslagen"));
  return png;
}

QFuture<QByteArray> SignatureImage::encodePng(const PickedImage& picked) {
  return QtConcurrent::run([picked] { return encodePngNow(picked); });
}

}  // namespace folvane::app
