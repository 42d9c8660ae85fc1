/*
 * Turns one page's annotations into comment records and finds the replies to a named comment,
 * asking PDFium afresh on each call. Both jobs go through the annotation indices upwards from 0
 * and stop at the first annotation that cannot be fetched. Threads exist in the names alone: /NM
 * is parsed for the parent's name and the review state. The page reader hands those parts to its
 * caller, while the walk compares the parent's name with the one sought.
 */
#include "comments/page_comments.h"

#include <algorithm>

#include "comments/comment_annotations.h"
#include "comments/comment_names.h"
#include "engine/page_geometry.h"
#include "pdfstr/pdf_strings.h"
#include "util/unicode_whitespace.h"

namespace folvane::comments {
namespace {

using pdfium::ScopedAnnotation;

bool blank(const std::string& text) { return util::trim_whitespace(text).empty(); }

}  // namespace

engine::Result<std::vector<bridge::PdfComment>> read_page_comments(const pdfium::Pdfium& api,
                                                                    const engine::EngineDoc& doc, bridge::u32 page) {
  auto loaded = engine::doc_page(api, doc, page);
  if (!loaded) return loaded.error();
  pdfium::FPDF_PAGE p = loaded.value().get();
  const engine::PageFrame frame = engine::page_frame(api, p);

  std::vector<bridge::PdfComment> comments;
  for (int i = 0; i < api.FPDFPage_GetAnnotCount(p); ++i) {
    ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(p, i));
    if (!annot) break;
    const int subtype = api.FPDFAnnot_GetSubtype(annot.get());
    if (!is_comment_subtype(subtype)) continue;
    if (api.FPDFAnnot_GetFlags(annot.get()) & pdfium::FPDF_ANNOT_FLAG_HIDDEN) continue;
    std::string text = annotation_text(api, annot.get(), "Contents");
    const bool note = subtype == pdfium::FPDF_ANNOT_TEXT;
    if (!note && blank(text)) continue;
    pdfium::FS_RECTF r{};
    if (!api.FPDFAnnot_GetRect(annot.get(), &r)) continue;

    bridge::PdfComment c;
    // The index is PDFium's own, so skipped annotations leave gaps: with annotation 0 hidden and 1
    // a note, the first record carries index 1.
    c.index = static_cast<bridge::u32>(i);
    // The corners may come in either order, so the smaller and larger coordinates are sorted out
    // before the conversion.
    c.rect = frame.to_fractions(engine::PageRect{std::min(r.left, r.right), std::min(r.bottom, r.top),
                                                 std::max(r.left, r.right), std::max(r.bottom, r.top)});
    c.text = std::move(text);
    if (std::string author = annotation_text(api, annot.get(), "T"); !blank(author)) c.author = std::move(author);
    std::string date = annotation_text(api, annot.get(), "M");
    if (date.empty()) date = annotation_text(api, annot.get(), "CreationDate");
    if (!date.empty()) c.date = pdfstr::pdf_date_display(date);
    c.isNote = note;
    if (std::string name = annotation_text(api, annot.get(), "NM"); !name.empty()) {
      ParsedName parsed = parse_comment_nm(name);
      // The name is moved out after the parse has read it; the other order would parse an emptied
      // string.
      c.name = std::move(name);
      c.inReplyTo = std::move(parsed.in_reply_to);
      c.state = std::move(parsed.state);
    }
    comments.push_back(std::move(c));
  }
  return comments;
}

// The walk keeps a pointer and a raw page handle, so both must outlive it. The count is taken
// once: adding or removing annotations between steps would make it and the position stale.
ReplyWalk::ReplyWalk(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, std::string parent_name)
    : api_(&api), page_(page), parent_(std::move(parent_name)), count_(api.FPDFPage_GetAnnotCount(page)) {}

std::optional<bridge::u32> ReplyWalk::next() {
  while (index_ < count_) {
    // Advanced before the tests, so the next call resumes behind the annotation just returned or
    // skipped.
    const int i = index_++;
    ScopedAnnotation annot(*api_, api_->FPDFPage_GetAnnot(page_, i));
    if (!annot) {
      // Moving to the count makes later calls return nothing as well, instead of resuming past the
      // failed fetch.
      index_ = count_;
      return std::nullopt;
    }
    const std::string name = annotation_text(*api_, annot.get(), "NM");
    if (name.empty()) continue;
    if (parse_comment_nm(name).in_reply_to == parent_) return static_cast<bridge::u32>(i);
  }
  return std::nullopt;
}

std::vector<bridge::u32> reply_indices(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                       const std::string& parent_name) {
  std::vector<bridge::u32> indices;
  ReplyWalk walk(api, page, parent_name);
  while (const auto i = walk.next()) indices.push_back(*i);
  return indices;
}

}  // namespace folvane::comments
