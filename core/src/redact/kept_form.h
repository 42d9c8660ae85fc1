// The interactive form of a redacted document: what of it is still on the
// pages. A widget that left its page (it lay under a mark) goes from its
// field; a field whose every widget went goes from its parent, from the
// form's /Fields and from /CO. A field that never had a widget stays. The
// form keeps /NeedAppearances, /DR, /DA, /Q and /SigFlags; /XFA, the form
// written once more as XML beside the fields, goes.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace folvane::redact {

// Prunes the catalog's /AcroForm in place; `on_pages` are the annotations
// the pages keep. Walked by a list of work, each node once. A widget's
// /Parent that is no field the form keeps is dropped, so nothing outside
// the form is written through it. Without fields left the form goes from
// the catalog.
void prune_form(QPDFObjectHandle root, const std::vector<QPDFObjectHandle>& on_pages);

}  // namespace folvane::redact
