// Whether each signature over an earlier revision still holds for what the
// window shows: the pages the later updates may have changed are drawn as
// the window draws them (content, annotations and form fields, at 72 dpi)
// from the whole file and from the signed revision, the bytes up to the end
// of the signature's byte range opened by PDFium on their own, and must be
// the same pixel for pixel. Only inside the widgets that a later signature
// which holds added in the revision it covers may they differ, and only
// where the signed revision draws nothing there (its white background).
//
// The objects tell which pages to draw (drawn_changes.h): those that reach
// a changed object, every page when a change lies outside the pages. A
// revision that cannot be opened or drawn does not hold.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/distinct_signatures.h"
#include "lock/signature_list.h"
#include "pdfium/pdfium_api.h"

namespace folvane::lock {

class DrawnRevisionCheck {
 public:
  // The check of `signatures` as `records` judged them over `file`: none
  // when no signature verifies over a revision that ends before the file.
  static std::unique_ptr<DrawnRevisionCheck> needed(const bridge::Bytes& file, const std::optional<std::string>& password,
                                                    const std::vector<RawSignature>& signatures,
                                                    const bridge::List<bridge::PdfSignatureInfo>& records);
  // The same for signatures read with each distinct value once.
  static std::unique_ptr<DrawnRevisionCheck> needed(const bridge::Bytes& file, const std::optional<std::string>& password,
                                                    const DistinctSignatures& signatures,
                                                    const bridge::List<bridge::PdfSignatureInfo>& records);
  ~DrawnRevisionCheck();

  // One step on the engine thread: the first reads what changed and opens
  // the file and the revisions, each further one draws one page of the
  // file and of every revision judged on it. False when nothing is left.
  bool step(const pdfium::Pdfium& api);

  // One per signature: true for one whose revision the file does not draw
  // as it was (each signature judged here, while steps are left).
  std::vector<bool> changed_after() const;

  // Gives up after a step failed on its own: nothing judged holds.
  void abandon();

  struct State;

 private:
  explicit DrawnRevisionCheck(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Every step at once; the verdict as changed_after gives it (none: nothing
// to judge).
std::vector<bool> drawn_changed_after(const pdfium::Pdfium& api, const bridge::Bytes& file,
                                      const std::vector<RawSignature>& signatures,
                                      const bridge::List<bridge::PdfSignatureInfo>& records);

// Runs the check on the engine thread one step at a time, so that pages the
// window asks for are drawn between its steps, for the signatures
// registered with `ticket`: their trust answers wait for its verdict, which
// settles into every entry that holds the ticket. Called on the engine
// thread; stops when no entry holds the ticket any more.
void check_drawn_later(std::uint64_t ticket, std::unique_ptr<DrawnRevisionCheck> check);

}  // namespace folvane::lock
