#include "search/vertical_find.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "search/page_search.h"

namespace folvane::search {

std::vector<std::vector<text::BoxF>> vertical_occurrences(const VerticalChars& chars, std::u32string_view folded,
                                                          bool whole_words) {
  std::vector<std::vector<text::BoxF>> out;
  for (const HitSpan& span : find_hit_spans(chars.codes, folded, whole_words)) {
    std::vector<text::BoxF> rects;
    std::optional<text::BoxF> column;
    for (std::size_t i = span.first; i <= span.last && i < chars.boxes.size(); ++i) {
      const std::optional<text::BoxF>& box = chars.boxes[i];
      if (!box) {
        if (column) rects.push_back(*column);
        column.reset();
      } else if (!column) {
        column = box;
      } else {
        column = text::BoxF{std::min(column->left, box->left), std::min(column->bottom, box->bottom),
                            std::max(column->right, box->right), std::max(column->top, box->top)};
      }
    }
    if (column) rects.push_back(*column);
    if (!rects.empty()) out.push_back(std::move(rects));
  }
  return out;
}

VerticalFind::~VerticalFind() = default;

bool VerticalFind::open() {
  if (tried_) return pdf_ != nullptr;
  tried_ = true;
  const bridge::Bytes* bytes = doc_.current_bytes();
  if (!bytes) return false;
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("verticaal", reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                           doc_.password() ? doc_.password()->c_str() : nullptr);
    pages_ = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (pages_.size() != static_cast<std::size_t>(doc_.page_count())) return false;
    pdf_ = std::move(pdf);
  } catch (const std::exception&) {
    pages_.clear();
  }
  return pdf_ != nullptr;
}

std::vector<bridge::PdfTextHit> VerticalFind::page_hits(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                        bridge::u32 page, const text::DisplayFrame& frame,
                                                        std::u32string_view folded, bool whole_words) {
  std::vector<bridge::PdfTextHit> hits;
  if (!open() || page >= pages_.size() || !has_vertical_font(pages_[page], fonts_)) return hits;
  // The origins of the characters the text page lists, by x.
  std::vector<std::pair<double, double>> origins;
  const int count = api.FPDFText_CountChars(text_page);
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    if (api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) origins.emplace_back(x, y);
  }
  std::sort(origins.begin(), origins.end());
  const auto listed = [&origins](double x, double y) {
    constexpr double kNear = 0.5;
    auto it = std::lower_bound(origins.begin(), origins.end(), std::pair(x - kNear, -1e300));
    for (; it != origins.end() && it->first <= x + kNear; ++it) {
      if (std::abs(it->second - y) <= kNear) return true;
    }
    return false;
  };
  const std::optional<VerticalChars> chars = vertical_chars(*pdf_, pages_[page], listed, &fonts_);
  if (!chars) return hits;
  for (const std::vector<text::BoxF>& rects : vertical_occurrences(*chars, folded, whole_words)) {
    for (const text::BoxF& rect : rects) hits.push_back({page, frame.norm_rect(frame.to_display(rect))});
  }
  return hits;
}

}  // namespace folvane::search
