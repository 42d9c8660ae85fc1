// What the benchmarks of the application's models share: the core loaded
// from the program folder in an offscreen application, a document opened
// from a copy in a folder, waiting on the event loop, and the median of the
// rounds.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_wait.h"
#include "bridge/api/pdf.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"

namespace folvane::bench {

// Before the application object: offscreen unless a platform is given.
inline void useOffscreen() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Loads the program folder's core and starts its engine.
inline bool startCore() {
  qputenv(app::kCoreDirVariable, FOLVANE_DIST_DIR);
  return wait(app::CoreLib::instance().init()) && wait(app::api::pdfInit());
}

inline QByteArray toBytes(const std::string& pdf) { return QByteArray(pdf.data(), static_cast<qsizetype>(pdf.size())); }

// Writes `bytes` as `name` into `dir` and opens it; nullptr on failure.
inline std::shared_ptr<app::PdfDocument> openCopy(const QTemporaryDir& dir, const QString& name,
                                                  const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly)) return nullptr;
  file.write(bytes);
  file.close();
  auto opened = app::PdfDocument::openFile(file.fileName());
  if (!wait(opened)) return nullptr;
  return opened.result();
}

// Runs the event loop until `done` holds or `limitMs` passed; whether it holds.
inline bool spin(const std::function<bool()>& done, int limitMs = 600000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Waits as the program's own event loop does, sleeping until something
// arrives (a busy loop takes a core from the threads it waits for): until
// `done` holds, checked whenever `sender` emits `signal`, or `limitMs` passed.
// Whether it holds.
template <typename Sender, typename Signal>
bool waitForSignal(Sender* sender, Signal signal, const std::function<bool()>& done, int limitMs = 600000) {
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(sender, signal, &loop, [&] {
    if (done()) loop.quit();
  });
  if (!done()) {
    limit.start(limitMs);
    loop.exec();
  }
  return done();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace folvane::bench
