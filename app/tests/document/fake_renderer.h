// A render function whose results the test hands out page by page, and a
// recorder of the debug log.
#pragma once

#include <QColor>
#include <QPromise>
#include <QStringList>
#include <memory>
#include <vector>

#include "bridge/bridge_error.h"
#include "core/document/page_renderer.h"

namespace folvane::test {

// A render of the given size in one colour.
inline app::PdfRendered solidPicture(quint32 width, quint32 height, QColor color) {
  app::PdfRendered r{width, height, bridge::Bytes(std::size_t{width} * height * 4)};
  for (std::size_t p = 0; p < r.pixels.size(); p += 4) {
    r.pixels[p] = static_cast<std::uint8_t>(color.red());
    r.pixels[p + 1] = static_cast<std::uint8_t>(color.green());
    r.pixels[p + 2] = static_cast<std::uint8_t>(color.blue());
    r.pixels[p + 3] = 255;
  }
  return r;
}

struct FakeRenderer {
  struct Call {
    quint32 doc, page, width, height;
    std::shared_ptr<QPromise<app::PdfRendered>> promise;
  };

  std::vector<Call> calls;
  QList<QSizeF> sizes = QList<QSizeF>(10, QSizeF(600, 800));

  app::PageRenderer::Source source() {
    return app::PageRenderer::Source{
        [] { return quint32{1}; },
        [this] { return sizes; },
        [this](quint32 doc, quint32 page, quint32 width, quint32 height) {
          auto promise = std::make_shared<QPromise<app::PdfRendered>>();
          promise->start();
          calls.push_back({doc, page, width, height, promise});
          return promise->future();
        },
    };
  }

  // Finishes call `i` with a picture of its size in one colour.
  void complete(std::size_t i, QColor color) {
    const Call& c = calls.at(i);
    c.promise->addResult(solidPicture(c.width, c.height, color));
    c.promise->finish();
  }
  void fail(std::size_t i, const QString& text) {
    calls.at(i).promise->setException(app::BridgeError::core(text));
    calls.at(i).promise->finish();
  }
  std::vector<quint32> pages() const {
    std::vector<quint32> out;
    for (const Call& c : calls) out.push_back(c.page);
    return out;
  }
};

// A colour per page, to tell pictures apart.
inline QColor pageColor(int page) { return QColor(QColor::fromHsv((page * 37) % 360, 200, 200).rgb()); }

inline QColor colorOf(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(0, 0); }

class DebugLog {
 public:
  DebugLog() {
    lines().clear();
    previous_ = qInstallMessageHandler(&record);
  }
  ~DebugLog() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList all;
    return all;
  }

 private:
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
  QtMessageHandler previous_;
};

}  // namespace folvane::test
