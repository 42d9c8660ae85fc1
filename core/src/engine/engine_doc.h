// One open document as the engine thread holds it, and a page loaded from it.
// Only the engine thread ever touches these.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/result.h"
#include "folvane/bridge/types.h"
#include "pdfium/pdfium_api.h"

namespace folvane::engine {

using pdfium::Pdfium;

// A page's content as an in-place text edit found it and left it, kept with
// the edit so that turning the block back gives the page back exactly.
struct KeptPageContent {
  std::uint32_t page = 0;
  std::string before;                    // the page's content streams joined, as the edit found them
  std::vector<std::string> added_fonts;  // names the edit added to the page's fonts
  std::vector<std::uint32_t> objects_before, objects_after;  // the block's objects, ascending
  std::string text_before;               // the block's text before, without white space
  // What the page draws before and after the edit, object by object, as the
  // edit read it: the page is given back only while it draws the latter,
  // and only when it then draws the former.
  std::string drawn_before, drawn_after;
};

class EngineDoc {
 public:
  // Takes over a loaded document and the bytes PDFium reads it from (they
  // must outlive it: PDFium reads lazily) and the password it was opened
  // with. Sets up the form-fill environment when the document has an
  // interactive form whose field tree PDFium can load in reasonable time.
  // With `form_now` false the form is left to set_up_form.
  EngineDoc(const Pdfium& api, pdfium::FPDF_DOCUMENT document, bridge::Bytes source,
            std::optional<std::string> password = std::nullopt, bool form_now = true);
  EngineDoc(const EngineDoc&) = delete;
  EngineDoc& operator=(const EngineDoc&) = delete;
  // Releases the form-fill environment, closes the fonts loaded into the
  // document, then closes the document.
  ~EngineDoc();

  pdfium::FPDF_DOCUMENT document() const { return document_; }
  // The form-fill environment, or null when the document has no form or
  // its form was left out (form_left_out).
  pdfium::FPDF_FORMHANDLE form() const { return form_; }
  // Whether the document has a form that PDFium was not given, because
  // walking its field tree along every path (form_field_walk.h) would take
  // too long; its pages are drawn without the form's fields.
  bool form_left_out() const { return form_left_out_; }
  // Sets up the form-fill environment of a document made without it, or
  // leaves the form out when its field tree was found too long to walk.
  void set_up_form(bool too_long);
  // The bytes the document was loaded from; empty for a document built in
  // memory (a merge result).
  const bridge::Bytes& source_bytes() const { return source_; }
  // The bytes PDFium reads the document from: the rewrite that took the
  // loaded document's place (replace_document), else the loaded bytes.
  const bridge::Bytes& read_from_bytes() const { return rewritten_.empty() ? source_ : rewritten_; }
  int page_count() const;

  // A font loaded into this document by an edit; closed with the document.
  void adopt_font(pdfium::FPDF_FONT font);

  // Takes over `document`, a rewrite of the loaded document that PDFium
  // reads from `read_from`, in its place: the old one is closed with the
  // fonts adopted into it, the form-fill environment is set up anew. The
  // source bytes, the password and the flags stay. No page of the old
  // document may be open.
  void replace_document(pdfium::FPDF_DOCUMENT document, bridge::Bytes read_from);

  // The bytes PDFium reads the document from while it holds nothing more
  // (no job has changed it since it was read); null otherwise.
  const bridge::Bytes* current_bytes() const {
    return pdfium_ahead_ || read_from_bytes().empty() ? nullptr : &read_from_bytes();
  }
  // Marks the document changed by a rewrite that took its place: PDFium
  // reads it from current bytes still.
  void mark_changed_in_bytes() {
    changed_ = true;
    ++generation_;
  }
  // Marks a document loaded from a whole write of a changed one (a rebuild
  // that takes another's place, a merge) as changed: until a job changes it again,
  // a save may answer those bytes as they are (bytes_to_save).
  void mark_changed_as_written() {
    changed_ = true;
    ++generation_;
    pdfium_ahead_ = false;
    written_whole_ = true;
  }
  // The bytes a save answers as they are: a whole write the document was
  // loaded from (mark_changed_as_written) that no job has changed since;
  // null otherwise (PDFium writes it).
  const bridge::Bytes* bytes_to_save() const { return written_whole_ ? current_bytes() : nullptr; }

  // The pages' contents kept by in-place text edits, oldest first.
  std::vector<KeptPageContent>& kept_page_contents() { return kept_page_contents_; }

  // Whether the handle's registered signatures were read from
  // source_bytes(): set when the document is registered at open, or takes
  // the place of the open document as its signed copy.
  bool signatures_from_source() const { return signatures_from_source_; }
  void set_signatures_from_source(bool from_source) { signatures_from_source_ = from_source; }

  // Whether a job has changed the document since it was loaded. Every job
  // that changes it calls mark_changed (a changed page does so itself).
  bool changed() const { return changed_; }
  void mark_changed() {
    changed_ = true;
    pdfium_ahead_ = true;
    ++generation_;
  }
  // Whether a job has changed a page's objects since the document was
  // loaded, so that PDFium wrote page content anew (a changed page marks it).
  bool page_content_changed() const { return page_content_changed_; }
  void mark_page_content_changed() {
    page_content_changed_ = true;
    changed_ = true;
    ++generation_;
    pdfium_ahead_ = true;
  }

  // The password the document was opened with, kept in memory only so that
  // a rebuilt copy can be protected and opened the same way; never logged.
  const std::optional<std::string>& password() const { return password_; }
  void set_password(std::optional<std::string> password) { password_ = std::move(password); }

  // The subset-tagged font names of source_bytes()' pages, by the name after
  // the tag; read from the file by the first job that needs them and kept,
  // since the source bytes never change.
  using TaggedFontNames = std::map<std::string, std::set<std::string>>;
  const std::optional<TaggedFontNames>& source_tagged_fonts() const { return source_tagged_fonts_; }
  void keep_source_tagged_fonts(TaggedFontNames names) const { source_tagged_fonts_ = std::move(names); }

  // Whether the page tree loops, once a command has looked
  // (page_tree_loop): no edit makes or mends a loop, so the answer is kept.
  const std::optional<bool>& page_tree_loops() const { return page_tree_loops_; }
  void keep_page_tree_loops(bool loops) const { page_tree_loops_ = loops; }

  // Whether the outline, the actions or a name tree of source_bytes() pass
  // their bounds (navigation/walk_limits), once a command has looked
  // (structure_refusal): outer nothing until then, inner nothing when none
  // does, else the Dutch description. The source bytes never change.
  const std::optional<std::optional<std::string>>& structure_too_large() const { return structure_too_large_; }
  void keep_structure_too_large(std::optional<std::string> why) const { structure_too_large_ = std::move(why); }
  // The refusal PDFium's rewrite of the document met, or none, once a save
  // has held the rewrite against read_from_bytes() (save/page_reading.h):
  // every page has been read by then, and no command makes PDFium read a
  // page otherwise. A document that takes another's place is checked anew.
  using PageReading = std::optional<std::optional<EngineError>>;
  const PageReading& page_reading() const { return page_reading_; }
  void keep_page_reading(std::optional<EngineError> refusal) const { page_reading_ = std::move(refusal); }
  // What a reader of the document keeps from one job to the next (the
  // pages of vertical writing the search panel reads, search/vertical_pages.h);
  // let go when the document is read from other bytes. It holds for the
  // generation it was made at: every change counts one more.
  std::uint64_t generation() const { return generation_; }
  std::shared_ptr<void>& kept_reading() const { return kept_reading_; }

 private:
  void open_form();
  void close_document();
  const Pdfium* api_;
  pdfium::FPDF_DOCUMENT document_;
  bridge::Bytes source_;
  bridge::Bytes rewritten_;  // what a replaced document is read from
  std::unique_ptr<pdfium::FPDF_FORMFILLINFO> form_info_;
  pdfium::FPDF_FORMHANDLE form_ = nullptr;
  bool form_left_out_ = false;
  std::vector<pdfium::FPDF_FONT> fonts_;
  bool signatures_from_source_ = false;
  bool changed_ = false;
  bool page_content_changed_ = false;
  bool pdfium_ahead_ = false;  // changed since read from read_from_bytes()
  bool written_whole_ = false;  // source_ is a whole write of the changed document
  std::vector<KeptPageContent> kept_page_contents_;
  std::optional<std::string> password_;
  mutable std::optional<TaggedFontNames> source_tagged_fonts_;
  mutable std::optional<bool> page_tree_loops_;
  mutable std::optional<std::optional<std::string>> structure_too_large_;
  mutable PageReading page_reading_;
  mutable std::shared_ptr<void> kept_reading_;
  std::uint64_t generation_ = 0;
};

// Loads bytes (with the password, when given) as a new EngineDoc. A wrong or
// missing password gives PasswordRequired, any other failure Pdf.
Result<std::unique_ptr<EngineDoc>> load_document(const Pdfium& api, bridge::Bytes bytes,
                                                 const std::optional<std::string>& password, bool form_now = true);

// A page loaded from an EngineDoc, closed when it goes out of scope. A page
// whose objects were changed (mark_changed) first has its content stream
// regenerated; a failure there is ignored. A page loaded for change also
// marks its document changed, and its page content.
class LoadedPage {
 public:
  LoadedPage(const Pdfium& api, pdfium::FPDF_PAGE page, EngineDoc* owner = nullptr)
      : api_(&api), page_(page), owner_(owner) {}
  LoadedPage(const LoadedPage&) = delete;
  LoadedPage& operator=(const LoadedPage&) = delete;
  LoadedPage(LoadedPage&& o) noexcept;
  LoadedPage& operator=(LoadedPage&& o) noexcept;
  ~LoadedPage();

  pdfium::FPDF_PAGE get() const { return page_; }
  void mark_changed() {
    changed_ = true;
    if (owner_) owner_->mark_page_content_changed();
  }
  // Regenerates the content stream of a changed page now, so that a failure
  // can be reported; it is not regenerated again when the page closes.
  bool generate_content();

 private:
  void close();
  const Pdfium* api_;
  pdfium::FPDF_PAGE page_;
  EngineDoc* owner_;
  bool changed_ = false;
  friend Result<LoadedPage> doc_page(const Pdfium& api, EngineDoc& doc, bridge::u32 index);
};

// Page `index` of the document: PageMissing when the index is not below the
// page count, Pdf when PDFium cannot load it. The second form loads it for
// change.
Result<LoadedPage> doc_page(const Pdfium& api, const EngineDoc& doc, bridge::u32 index);
Result<LoadedPage> doc_page(const Pdfium& api, EngineDoc& doc, bridge::u32 index);

}  // namespace folvane::engine
