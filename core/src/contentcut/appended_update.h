// A change to a few pages of a file read by qpdf, written as an update
// appended to the bytes it was read from instead of as a whole new file:
// the objects of the update are the ones the change may have touched, so
// that what follows the file's last cross-reference section describes the
// document as qpdf now holds it, for those pages and what they draw.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "folvane/bridge/types.h"
#include "incremental/xref_section.h"

namespace folvane::contentcut {

// Indirect objects made since `pdf` was read (not in its cross-reference
// table), in object-number order; nulls left out.
std::vector<QPDFObjectHandle> objects_made_since_read(QPDF& pdf);

// The dictionaries of `pages` and every indirect object those pages reach
// through their /Contents and /Resources (forms' and fonts' own objects
// too; links back to pages and structure are not followed): what an update
// of those pages holds besides the objects made since the reading.
std::map<QPDFObjGen, QPDFObjectHandle> objects_of_pages(const std::vector<QPDFPageObjectHelper>& pages);

// The last cross-reference section of the bytes a file was read from,
// which an update appended to them points back to.
struct UpdateBase {
  std::uint64_t prev = 0;  // its offset
  incremental::SectionKind kind = incremental::SectionKind::unknown;
};

// Where an update of `pdf` (read from `base`) points back to; none when
// appended_update gives no update of it: an encrypted file, or a last
// cross-reference section not found where `base` says.
std::optional<UpdateBase> update_base(QPDF& pdf, const bridge::Bytes& base);

// `base`, the bytes `pdf` was read from, followed by an update that holds
// every object made since it was read, the dictionaries of `pages`, and
// every indirect object those pages reach through their /Contents and
// /Resources (forms' and fonts' own objects too), streams with their data
// as qpdf holds it (filters kept). Its cross-reference section is of the
// same kind as the last one of `base` (a table or a stream) and points back
// to it. Nothing when an update cannot stand for the change: an encrypted
// file (the update would have to be encrypted alike), or bytes whose last
// cross-reference section cannot be found where they say.
std::optional<bridge::Bytes> appended_update(QPDF& pdf, const bridge::Bytes& base,
                                             const std::vector<QPDFPageObjectHelper>& pages);

// The same where update_base has told `last`.
std::optional<bridge::Bytes> appended_update(QPDF& pdf, const bridge::Bytes& base, const UpdateBase& last,
                                             const std::vector<QPDFPageObjectHelper>& pages);

}  // namespace folvane::contentcut
