// Small PDFs made for the test with qpdf: one page of 200 x 100 points whose
// left half is filled red, optionally encrypted with a user password.
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QByteArray>
#include <optional>
#include <string>

namespace folvane::test {

inline QByteArray redLeftHalfPdf(const std::optional<std::string>& userPassword = std::nullopt) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 100] /Resources << >> >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "1 0 0 rg 0 0 100 100 re f\n"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  if (userPassword) {
    writer.setR6EncryptionParameters(userPassword->c_str(), "eigenaar", true, true, true, true, true, true,
                                     qpdf_r3p_full, true);
  }
  writer.write();
  const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

}  // namespace folvane::test
