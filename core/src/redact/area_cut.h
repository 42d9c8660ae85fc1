// Redaction's cut of a page's content stream (contentcut): the glyphs its
// areas take by the hit rule (hit_rule.h) and the page's glyph ink go, and
// drawings and images under the areas are cut around them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "contentcut/glyph_cut.h"
#include "redact/glyph_ink.h"
#include "redact/hit_rule.h"
#include "redact/redact_area.h"

namespace folvane::redact {

using contentcut::ContentItem;
using contentcut::CutContent;
using contentcut::FontMetricsCache;

// The request of a redaction's cut: a show operator may lose glyphs when
// the rectangle around them meets an area or holds a covered character of
// the page's ink; a glyph goes when an area takes it, unless the ink at its
// origin says otherwise.
contentcut::CutRequest area_request(const std::vector<RedactArea>& areas, const GlyphInk* ink,
                                    FontMetricsCache* fonts);

// The areas as the rectangles the content cut works with.
std::vector<contentcut::Rect> cut_rects(const std::vector<RedactArea>& areas);

// The content cut against the areas (user space of the content), with fonts
// from `resources`. None when a text-showing operator's glyphs cannot be
// placed (a font whose widths are unknown, a zero font size where a glyph
// goes) or the content cannot be parsed: the caller then keeps the stream.
// With `ink`, a glyph at one of its origins goes when its ink is covered
// (or its box meets an area and the ink is not known there), and glyphs of
// a font whose widths are unknown may stay as long as every covered
// character is taken out. With `items` the content is not parsed again.
std::optional<CutContent> cut_content(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                                      const std::vector<RedactArea>& areas, const GlyphInk* ink = nullptr,
                                      FontMetricsCache* fonts = nullptr, std::vector<ContentItem>* items = nullptr);

// Whether every image the page draws over an area can be blackened in its
// content stream (contentcut::images_cut_in_stream); one that cannot is
// treated through PDFium first.
bool images_cut_in_stream(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas);

// The page's content streams joined and cut, every q closed again, and a
// black box over every area appended, as the page's one content stream.
// False (the page unchanged) where cut_content gives none.
// With `content` and its `items` (parsed before, as by ParsedContents), the
// page's content is not read and parsed again. With `ink` and `left`, the
// content walk checks the page (left_by_walk): the cut content for anything
// left under an area, or where there is no cut (the page then goes through
// PDFium's objects) the page's content for glyphs under an area that PDFium
// does not list; what it finds is in `left`, and the page stays unchanged.
bool cut_page_text(QPDF& pdf, QPDFPageObjectHelper page, const std::vector<RedactArea>& areas,
                   const GlyphInk* ink = nullptr, FontMetricsCache* fonts = nullptr,
                   const std::string* content = nullptr, std::vector<ContentItem>* items = nullptr,
                   TextLeft* left = nullptr);

}  // namespace folvane::redact
