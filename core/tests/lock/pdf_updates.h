// PDFs that grow by incremental updates, as signing programs write them: a
// one-page text document, updates that replace or add objects, and updates
// that add one signature field signed over the file so far.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace folvane::test {

using Octets = std::vector<std::uint8_t>;

// A one-page PDF showing `text`: catalog 1, pages 2, page 3, content
// stream 4, font 5; no form.
Octets text_page_pdf(const std::string& text);

// The content stream (object 4) that shows `text`.
std::string text_stream(const std::string& text);

// The page (object 3) with these annotations (object numbers).
std::string page_dict(const std::vector<int>& annotations);

// `pdf` with an incremental update that holds `objects` (number → body), a
// cross-reference table and a trailer pointing back to the last one.
Octets with_update(const Octets& pdf, const std::map<int, std::string>& objects);

// `pdf` with an update that adds signature field number `index` (from 0;
// its widget is object 10 + 2 × index, its signature 11 + 2 × index) to the
// page and the form, keeping the fields before it, and signs it over the
// whole file with `sign`. The page's annotations are `annotations`, then
// the widgets; the signature's /SubFilter is `sub_filter`.
Octets with_signature(const Octets& pdf, int index, const std::function<Octets(const Octets& covered)>& sign,
                      const std::string& sub_filter = "adbe.pkcs7.detached", const std::vector<int>& annotations = {});

// The offset of the object with this number in the newest update of `pdf`
// that defines it.
std::size_t offset_of(const Octets& pdf, int number);

// `pdf` with an update of raw bodies, appended as they are, and the
// cross-reference section that `section` writes once it knows where each
// body begins and where the previous section is. It ends the update with
// its own "startxref" and "%%EOF".
Octets with_raw_update(const Octets& pdf, const std::vector<std::string>& bodies,
                       const std::function<std::string(const std::vector<std::size_t>& offsets, std::size_t previous)>& section);

// with_signature whose widget has the entries `look` (its /Rect, an /AP)
// instead of an empty /Rect, and whose update holds `more` objects besides,
// which take the place of the update's own of the same number.
Octets with_signature(const Octets& pdf, int index, const std::function<Octets(const Octets& covered)>& sign,
                      const std::string& look, const std::map<int, std::string>& more);

}  // namespace folvane::test
