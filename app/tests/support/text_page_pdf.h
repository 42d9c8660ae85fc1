// An A4 page of the given content stream with standard fonts (WinAnsi) under
// the given resource names, written by qpdf.
#pragma once

#include <QByteArray>
#include <string>
#include <utility>
#include <vector>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace folvane::test {

// `fonts`: (resource name without the slash, base font) pairs.
inline QByteArray textPagePdf(const std::string& content,
                              const std::vector<std::pair<std::string, std::string>>& fonts) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << >> >> >>"));
  for (const auto& [name, base] : fonts) {
    page.getKey("/Resources").getKey("/Font").replaceKey(
        "/" + name, pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /" +
                                                                   base + " /Encoding /WinAnsiEncoding >>")));
  }
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

}  // namespace folvane::test
