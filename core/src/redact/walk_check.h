// The content walk's own check of what stands under a page's areas: PDFium
// does not list every character a page shows (text in vertical writing has
// none in its text page), so its text page alone cannot tell that the text
// under a mark is gone. The walk places each glyph as the cut does and
// tells of any still taken by an area, and of any text-showing operator it
// cannot place that may reach an area where PDFium lists no character.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "contentcut/glyph_cut.h"
#include "redact/glyph_ink.h"
#include "redact/hit_rule.h"
#include "redact/redact_area.h"

namespace folvane::redact {

// What the walk of `content` (with fonts from `resources`) finds under the
// areas: under_hit or under_drawn for a glyph an area takes by the cut's
// rule (the ink deciding where it lists the glyph) or an operator it cannot
// place that may reach such an area, when PDFium's `ink` lists no character
// there; with `unlisted_only`, only glyphs PDFium does not list (the ink
// knows nothing at their origin) count. `unplaced` where the content cannot
// be walked.
TextLeft left_by_walk(QPDF& pdf, const std::string& content, QPDFObjectHandle resources,
                      const std::vector<RedactArea>& areas, const GlyphInk& ink, bool unlisted_only,
                      contentcut::FontMetricsCache* fonts = nullptr,
                      std::vector<contentcut::ContentItem>* items = nullptr);

}  // namespace folvane::redact
