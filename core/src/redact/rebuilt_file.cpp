#include "redact/rebuilt_file.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>

#include "lock/qpdf_io.h"

namespace folvane::redact {
namespace {

constexpr const char* kCleanFailed = "het herbouwde document kan niet worden opgeschoond";

bool points_into(QPDFObjectHandle value, const std::set<QPDFObjGen>& annots) {
  return value.isIndirect() && annots.count(value.getObjGen()) != 0;
}

void clean_page(QPDFObjectHandle page) {
  for (const char* key : {"/Thumb", "/PieceInfo", "/Metadata"}) page.removeKey(key);
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  std::set<QPDFObjGen> listed;
  for (QPDFObjectHandle a : annots.aitems()) {
    if (a.isIndirect()) listed.insert(a.getObjGen());
  }
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  for (QPDFObjectHandle a : annots.aitems()) {
    if (!a.isDictionary()) continue;
    QPDFObjectHandle subtype = a.getKey("/Subtype");
    if (subtype.isName() && subtype.getName() == "/Popup" && !points_into(a.getKey("/Parent"), listed)) continue;
    for (const char* key : {"/IRT", "/Popup", "/Parent"}) {
      if (a.hasKey(key) && !points_into(a.getKey(key), listed)) a.removeKey(key);
    }
    kept.appendItem(a);
  }
  page.replaceKey("/Annots", kept);
}

}  // namespace

engine::Result<bridge::Bytes> clean_rebuilt_file(const bridge::Bytes& rebuilt,
                                                 const std::optional<KeptProtection>& protection,
                                                 const meta::InfoRecord& info) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("herbouwd", reinterpret_cast<const char*>(rebuilt.data()), rebuilt.size());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) clean_page(page.getObjectHandle());
    QPDFObjectHandle trailer = pdf.getTrailer();
    trailer.removeKey("/Info");
    std::unique_ptr<QPDF> old;
    if (protection) {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (std::size_t i = 0; i < meta::kInfoFieldCount; ++i) {
        if (info.values[i]) {
          dict.replaceKey("/" + std::string(meta::kInfoKeys[i]), QPDFObjectHandle::newUnicodeString(*info.values[i]));
        }
      }
      if (!dict.getKeys().empty()) trailer.replaceKey("/Info", pdf.makeIndirectObject(dict));
      old = std::make_unique<QPDF>();
      old->setSuppressWarnings(true);
      old->processMemoryFile("bron", reinterpret_cast<const char*>(protection->source.data()), protection->source.size(),
                             protection->password.c_str());
    }
    return lock::write_pdf(pdf, rebuilt.size() + 4096, [&](QPDFWriter& w) {
      if (old) {
        w.copyEncryptionParameters(*old);
      } else {
        w.setPreserveEncryption(false);
      }
    });
  } catch (const std::exception&) {
    // qpdf's messages may quote the file; the password never appears in them,
    // but nothing of the file is needed in the user's text either.
    return engine::EngineError::pdf(kCleanFailed);
  }
}

}  // namespace folvane::redact
