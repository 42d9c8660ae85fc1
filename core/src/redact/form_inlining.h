// A form XObject drawn by a page, drawn in the page's own content instead:
// its content in place of the `Do`, inside `q ... Q` with the form's matrix
// and its /BBox as a clip, its resources entered into the page's under
// names free there. What the form draws then counts as the page's own
// objects, so that a mark over one of them takes that object only. The
// form itself stays as it was (other pages may draw it); the page gets its
// own resources dictionary, without the form's name once nothing on the
// page draws it.
#pragma once

#include <cstddef>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace folvane::redact {

// Draws the page's form draws whose ordinals (counted from 0 over the `Do`
// operators of the page's content that draw a form, in content order) are
// in `ordinals` in the page's content. `drawn` is the number of form draws
// the caller sees on the page: when the content shows another number, or
// cannot be read, nothing changes. A form whose drawing would not look the
// same inline (optional content, a transparency group where transparency is
// used) stays a form; a group's text is drawn inline after it all the same,
// the form then drawing all but its text, so that a picture made of the
// form's drawing does not take the text. Whether the page changed.
bool inline_forms(QPDF& pdf, QPDFPageObjectHelper page, const std::set<std::size_t>& ordinals, std::size_t drawn);

}  // namespace folvane::redact
