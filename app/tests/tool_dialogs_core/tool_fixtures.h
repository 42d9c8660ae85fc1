// Documents for the tool dialogs, made with qpdf: pages with a line of text
// (see fixtures/pdf_fixtures.h), one page holding one large photo-like
// image, and a page picture stored as a PNG file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures/pdf_fixtures.h"

namespace folvane::test {

inline QByteArray qbytes(const bridge::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray textPdf(const std::string& text, int pages = 1,
                          std::vector<std::pair<std::string, std::string>> info = {}) {
  PdfRecipe recipe;
  recipe.text = text;
  recipe.pages = pages;
  recipe.info = std::move(info);
  return qbytes(make_pdf(recipe));
}

// One A4 page filled by one RGB image of side × side pixels: a gradient with
// fine noise, stored with Flate, so that a smaller JPEG copy pays.
inline QByteArray largeImagePdf(int side) {
  std::string pixels(static_cast<std::size_t>(side) * side * 3, '\0');
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) % 17) - 8;
      const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 3;
      pixels[at] = static_cast<char>(std::clamp(x * 255 / side + noise, 0, 255));
      pixels[at + 1] = static_cast<char>(std::clamp(y * 255 / side + noise, 0, 255));
      pixels[at + 2] = static_cast<char>(std::clamp(128 + noise, 0, 255));
    }
  }
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, pixels);
  image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(side));
  image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(side));
  image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
  image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, "q 595 0 0 842 0 0 cm /Im1 Do Q\n");
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
  page.replaceKey("/Contents", contents);
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs an outside tool; its standard output and error, and its exit code.
inline QString runProgram(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(60000);
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The value of one line of pdfinfo's answer ("Title:  x"), or nothing.
inline std::optional<QString> pdfinfoField(const QString& path, const QString& key) {
  for (const QString& line : runProgram("pdfinfo", {path}).split('\n')) {
    if (line.startsWith(key + ":")) return line.mid(key.size() + 1).trimmed();
  }
  return std::nullopt;
}

}  // namespace folvane::test
