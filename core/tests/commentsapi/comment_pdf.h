// Documents with comments, made with qpdf: pages whose annotations are
// written as dictionary texts, as objects of their own or as direct
// dictionaries in an array object.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::test {

using bridge::Bytes;

struct AnnotPage {
  std::vector<std::string> annots;  // dictionary texts, in /Annots order
  std::string media_box = "[0 0 595 842]";
  int rotate = 0;
  // The page's /Annots as an array object holding the dictionaries directly.
  bool indirect_array_of_direct = false;
};

inline Bytes comment_pdf(const std::vector<AnnotPage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper doc(pdf);
  for (const AnnotPage& p : pages) {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse(p.media_box));
    if (p.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    page.replaceKey("/Contents", pdf.newStream("0 0 1 rg 10 10 50 50 re f"));
    page = pdf.makeIndirectObject(page);
    if (!p.annots.empty()) {
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      for (const std::string& a : p.annots) {
        QPDFObjectHandle dict = QPDFObjectHandle::parse(a);
        annots.appendItem(p.indirect_array_of_direct ? dict : pdf.makeIndirectObject(dict));
      }
      page.replaceKey("/Annots", p.indirect_array_of_direct ? pdf.makeIndirectObject(annots) : annots);
    }
    doc.addPage(page, false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

}  // namespace folvane::test
