// The application's text recognition: the three bridge calls behind the
// recognition dialog. No state of its own; the QML singleton only answers
// `available`, which the viewer reads for its "Tekst herkennen (OCR)…" entry.
#pragma once

#include <QFuture>
#include <QObject>

namespace folvane::app {

class PdfDocument;

class OcrService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool available READ available CONSTANT)

 public:
  static OcrService& instance();

  // Whether the page lacks a text layer (the core decides).
  static QFuture<bool> needsOcr(const PdfDocument& document, int page);
  // Recognises the page in Dutch and writes its words; the future holds the
  // number of words added. Fails with "Tekstherkenning is op dit apparaat
  // niet beschikbaar." when recognition is not built in.
  static QFuture<int> recognizePage(const PdfDocument& document, int page);
  // The core's answer whether recognition is built in; any failure is false.
  static bool builtIn();
  static bool available() { return builtIn(); }

 private:
  OcrService() = default;
};

}  // namespace folvane::app
