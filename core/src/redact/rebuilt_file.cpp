/*
 * Cleans a rebuilt PDF of what would carry traces along and writes it anew to memory. One entry
 * opens the bytes, the other takes a document already read; both end in the same steps. The page
 * tree is flattened first, then each page is cleaned while the kept annotations are gathered for
 * the form, then come the catalog, the metadata and the trailer. The order matters because qpdf
 * writes whatever can still be reached from the trailer: cutting the last reference to an object
 * is what leaves it out of the result.
 */
#include "redact/rebuilt_file.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>

#include "lock/qpdf_io.h"
#include "meta/xmp_packet.h"
#include "navigation/walk_limits.h"
#include "redact/catalog_cleaning.h"
#include "redact/kept_form.h"

namespace folvane::redact {
namespace {


// Compares by object identity, so a direct value or a missing key counts as pointing nowhere in
// the set.
bool points_into(QPDFObjectHandle value, const std::set<QPDFObjGen>& annots) {
  return value.isIndirect() && annots.count(value.getObjGen()) != 0;
}

bool has_subtype(QPDFObjectHandle annotation, const char* subtype) {
  QPDFObjectHandle s = annotation.getKey("/Subtype");
  return s.isName() && s.getName() == subtype;
}

// The XObjects the resources draw, in forms' own resources too (followed
// by a list of work, however deep forms nest), lose what records where
// they came from or what they were: /PieceInfo, /Metadata and the keys
// pdfTeX writes for an included file (/PTEX.FileName, its path,
// /PTEX.InfoDict, the included file's information, and the like).
void clean_xobjects(QPDFObjectHandle page_resources, std::set<QPDFObjGen>& seen) {
  std::vector<QPDFObjectHandle> todo{page_resources};
  while (!todo.empty()) {
    QPDFObjectHandle resources = todo.back();
    todo.pop_back();
    if (!resources.isDictionary()) continue;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) continue;
    for (auto [name, x] : xobjects.ditems()) {
      // The set is shared by all pages: an XObject used on ten pages is cleaned once, and a form
      // whose resources lead back to itself ends the walk instead of looping forever.
      if (!x.isStream() || (x.isIndirect() && !seen.insert(x.getObjGen()).second)) continue;
      QPDFObjectHandle dict = x.getDict();
      // getKeys returns a set of its own, so removing keys does not disturb the loop.
      for (const std::string& key : dict.getKeys()) {
        if (key == "/PieceInfo" || key == "/Metadata" || key.rfind("/PTEX.", 0) == 0) dict.removeKey(key);
      }
      todo.push_back(dict.getKey("/Resources"));
    }
  }
}

// `kept_annotations` gets the annotations the page keeps.
void clean_page(QPDFObjectHandle page, CatalogCleaning& cleaning, std::set<QPDFObjGen>& seen_xobjects,
                std::vector<QPDFObjectHandle>& kept_annotations) {
  for (const char* key : {"/Thumb", "/PieceInfo", "/Metadata"}) page.removeKey(key);
  clean_xobjects(page.getKey("/Resources"), seen_xobjects);
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  // Filled in a pass of its own, so that a popup listed before its parent still finds it.
  std::set<QPDFObjGen> listed;
  for (QPDFObjectHandle a : annots.aitems()) {
    if (a.isIndirect()) listed.insert(a.getObjGen());
  }
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  for (QPDFObjectHandle a : annots.aitems()) {
    if (!a.isDictionary()) continue;
    if (has_subtype(a, "/Popup") && !points_into(a.getKey("/Parent"), listed)) continue;
    if (has_subtype(a, "/Link") && !cleaning.keep_link(a)) continue;
    if (has_subtype(a, "/FileAttachment") && !cleaning.keep_attachment(a)) continue;
    // A widget's /Parent is its field: the form decides (prune_form).
    for (const char* key : {"/IRT", "/Popup", "/Parent"}) {
      if (std::string(key) == "/Parent" && has_subtype(a, "/Widget")) continue;
      // A reference to an annotation that this page does not list would pull that object, and all
      // it refers to, back into the written file.
      if (a.hasKey(key) && !points_into(a.getKey(key), listed)) a.removeKey(key);
    }
    kept.appendItem(a);
    kept_annotations.push_back(a);
  }
  page.replaceKey("/Annots", kept);
}

// One /Pages node over all pages, in order.
std::vector<QPDFObjectHandle> flattened_pages(QPDF& pdf) {
  // Must come before the tree is emptied: a page may inherit its /Resources, /MediaBox or /Rotate
  // from a node that is about to be cut off.
  pdf.pushInheritedAttributesToPage();
  std::vector<QPDFObjectHandle> pages;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    pages.push_back(page.getObjectHandle());
  }
  QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
  // The top node is emptied in place, so the catalog's reference to it still holds. Two inner
  // nodes with three pages each end as six /Kids and a /Count of 6, without the inner nodes or any
  // extra keys they had.
  for (const std::string& key : tree.getKeys()) tree.removeKey(key);
  tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  tree.replaceKey("/Kids", QPDFObjectHandle::newArray(pages));
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
  // A page still naming its old inner node would keep that node, and its other keys, in the file.
  for (QPDFObjectHandle& page : pages) page.replaceKey("/Parent", tree);
  // qpdf keeps its own list of pages, which must be read again after /Pages is changed by hand.
  pdf.updateAllPagesCache();
  return pages;
}

}  // namespace

engine::Result<RebuiltFile> clean_rebuilt_file(const bridge::Bytes& redacted,
                                               const std::optional<std::string>& password,
                                               const std::optional<KeptProtection>& protection,
                                               const meta::InfoRecord& info,
                                               const std::vector<RedactedTerm>& terms, const PdfPagesText& pdf_text) {
  QPDF pdf;
  try {
    pdf.setSuppressWarnings(true);
    // qpdf reads objects from this buffer as they are needed and takes no copy, so `redacted` must
    // live until the new file is written.
    pdf.processMemoryFile("herbouwd", reinterpret_cast<const char*>(redacted.data()), redacted.size(),
                          password ? password->c_str() : nullptr);
  } catch (const std::exception&) {
    return engine::EngineError::pdf(kCleanFailed);
  }
  return clean_read_file(pdf, redacted.size(), protection, info, terms, pdf_text);
}

// Changes `pdf` in place, also when it fails halfway, so after an error the document is partly
// cleaned and not fit for further use.
engine::Result<RebuiltFile> clean_read_file(QPDF& pdf, std::size_t size,
                                            const std::optional<KeptProtection>& protection,
                                            const meta::InfoRecord& info, const std::vector<RedactedTerm>& terms,
                                            const PdfPagesText& pdf_text) {
  try {
    const TermRemoval removal(terms);
    const AttachmentReading attachments(removal, pdf_text);
    CatalogCleaning cleaning(pdf, removal, attachments);
    QPDFObjectHandle root = pdf.getRoot();
    // Asked before the catalog is cleaned; a file without XMP does not gain a packet.
    const bool had_xmp = root.getKey("/Metadata").isStream();
    std::set<QPDFObjGen> seen_xobjects;
    std::vector<QPDFObjectHandle> annotations;
    for (QPDFObjectHandle& page : flattened_pages(pdf)) clean_page(page, cleaning, seen_xobjects, annotations);
    // Waits until all pages are done, since the widgets of one field may lie on several pages.
    prune_form(root, annotations);
    cleaning.clean_catalog(root);
    if (had_xmp) {
      // The new packet is made from `info` alone; nothing of the old stream is carried over.
      QPDFObjectHandle xmp = pdf.newStream(meta::xmp_packet(info));
      xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
      xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
      root.replaceKey("/Metadata", xmp);
    }

    // The trailer keeps only what a reader follows; whatever else it names
    // (a repair tool's note, an old copy of a page's content) is not
    // written.
    QPDFObjectHandle trailer = pdf.getTrailer();
    // The old /Info goes here too, so this loop must run before the new one is set below.
    for (const std::string& key : trailer.getKeys()) {
      if (key != "/Root" && key != "/Size" && key != "/ID" && key != "/Encrypt") trailer.removeKey(key);
    }
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (std::size_t i = 0; i < meta::kInfoFieldCount; ++i) {
      if (info.values[i]) {
        dict.replaceKey("/" + std::string(meta::kInfoKeys[i]), QPDFObjectHandle::newUnicodeString(*info.values[i]));
      }
    }
    // With no value set, the file gets no /Info at all.
    if (!dict.getKeys().empty()) trailer.replaceKey("/Info", pdf.makeIndirectObject(dict));

    std::unique_ptr<QPDF> old;
    if (protection) {
      // The source is opened with its password because qpdf needs its encryption key to copy the
      // protection. It is declared outside the writer's callback so that it is still there when
      // the callback runs.
      old = std::make_unique<QPDF>();
      old->setSuppressWarnings(true);
      old->processMemoryFile("bron", reinterpret_cast<const char*>(protection->source.data()), protection->source.size(),
                             protection->password.c_str());
    }
    bridge::Bytes written = lock::write_pdf(pdf, size + 4096, [&](QPDFWriter& w) {
      if (old) {
        w.copyEncryptionParameters(*old);
      } else {
        // Without this, qpdf would by default carry over the encryption of the file it read.
        w.setPreserveEncryption(false);
      }
    });
    return RebuiltFile{std::move(written), cleaning.attachments_gone()};
  } catch (const navigation::StructureTooLarge& e) {
    // Stands before the general handler so that the reason for this failure reaches the message.
    return engine::EngineError::pdf(std::string(kCleanFailed) + ": " + e.what());
  } catch (const std::exception&) {
    // qpdf's messages may quote the file; the password never appears in them,
    // but nothing of the file is needed in the user's text either.
    return engine::EngineError::pdf(kCleanFailed);
  }
}

}  // namespace folvane::redact
