// What a redacted document keeps beside its pages (outlines, name trees,
// destinations, page labels, the open action, viewer settings, links,
// attached files), cleaned of the redacted words the way the document
// information is: a text loses the words, a URI action or stream that holds
// one goes wherever it is referred to, an attached file goes when
// AttachmentReading says so and takes its file dictionary along, and a destination whose name holds one is
// renamed (NameRenaming) wherever it is named, so every link and outline
// item still finds it; a name tree with a renamed or removed entry is
// written anew, sorted. Everything is walked by a list of work with the set
// of objects met, never by recursion; action chains and outlines past the
// bounds of navigation/walk_limits throw StructureTooLarge.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>
#include <vector>

#include "navigation/action_walk.h"
#include "redact/attachment_reading.h"
#include "redact/name_renaming.h"
#include "redact/term_removal.h"

namespace folvane::redact {

class CatalogCleaning {
 public:
  // Reads the names of the document's destinations.
  CatalogCleaning(QPDF& pdf, const TermRemoval& terms, const AttachmentReading& attachments);

  // Keeps only the catalog entries a redacted document carries over
  // (/Outlines, /Names, /Dests, /PageLabels, /OpenAction, /PageMode,
  // /PageLayout, /ViewerPreferences, /Lang, /MarkInfo, /AcroForm), each
  // cleaned.
  void clean_catalog(QPDFObjectHandle root);

  // The attached files that went (their file dictionaries, each once).
  std::size_t attachments_gone() const { return gone_files_.size() + gone_direct_files_; }

  // A page's link annotation: false when it must go (a URI holding a
  // word); otherwise its destination and action are cleaned.
  bool keep_link(QPDFObjectHandle annotation);

  // A page's file attachment annotation: false when it must go (its file
  // held a word); otherwise its file dictionary is cleaned.
  bool keep_attachment(QPDFObjectHandle annotation);

 private:
  // Cleans what `value` reaches, in place; a new direct value to put in its
  // place, or nothing to take it out. Pages are not entered.
  std::optional<QPDFObjectHandle> clean(QPDFObjectHandle value);
  // What becomes of `value` where it is found (as clean answers); a
  // container it keeps is queued, to be cleaned by drain.
  std::optional<QPDFObjectHandle> meet(QPDFObjectHandle value);
  void drain();
  void clean_array(QPDFObjectHandle array);
  void clean_dictionary(QPDFObjectHandle dict);
  // A destination named by a name or a string, under its new name.
  QPDFObjectHandle destination_reference(QPDFObjectHandle name);
  // The catalog's /Names: each name tree with an entry renamed or removed is
  // written anew.
  void clean_name_trees(QPDFObjectHandle names);
  bool is_uri_with_term(QPDFObjectHandle action) const;
  // Whether a stream goes: an attached file as AttachmentReading reads
  // it, any other when its decoded bytes hold a term.
  bool stream_goes(QPDFObjectHandle stream) const;
  // Notes an attached file dictionary whose file went.
  void file_gone(QPDFObjectHandle file_dict);

  QPDF* pdf_;
  const TermRemoval* terms_;
  const AttachmentReading* attachments_;
  NameRenaming destinations_;
  navigation::ActionWalk actions_;
  // Objects met, and among them the ones that go wherever they are
  // referred to.
  std::set<QPDFObjGen> seen_, dropped_;
  // The streams named by an /EF dictionary: attached files.
  std::set<QPDFObjGen> embedded_;
  std::set<QPDFObjGen> gone_files_;
  std::size_t gone_direct_files_ = 0;
  std::vector<QPDFObjectHandle> todo_;
};

}  // namespace folvane::redact
