/*
 * Grows a small PDF by appending, so that octets already in the file keep their place and value.
 * text_page_pdf makes the base, and with_update or with_raw_update adds objects and a section that
 * points back to the previous one through the last "startxref". Signing builds on with_update: it
 * appends the signature with a placeholder range and a zero-filled run, then fills in both within
 * the new part. The functions find their places by searching for the last occurrence of a text, so
 * object bodies must not hold those texts where they would be found first.
 */
#include "pdf_updates.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace folvane::test {
namespace {

void append(Octets& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// Taking the last match makes the newest update win over the ones before it. A missing text
// throws, so that no caller computes with an offset past the end.
std::size_t find_last(const Octets& pdf, const std::string& text) {
  const auto it = std::find_end(pdf.begin(), pdf.end(), text.begin(), text.end());
  if (it == pdf.end()) throw std::runtime_error("not found: " + text);
  return static_cast<std::size_t>(it - pdf.begin());
}

std::string references(const std::vector<int>& numbers) {
  std::string out;
  for (int n : numbers) out += std::to_string(n) + " 0 R ";
  return out;
}

// Gives the widget numbers of all fields from 0 to index: 2 gives 10, 12 and 14.
std::vector<int> widgets_up_to(int index) {
  std::vector<int> out;
  for (int i = 0; i <= index; ++i) out.push_back(10 + 2 * i);
  return out;
}

// Room for a signature of 4096 octets, at two hex digits each.
constexpr std::size_t kContentsDigits = 8192;

}  // namespace

// The text goes into a literal string without escaping, so it should hold no backslash or
// unbalanced parenthesis. /Length leaves out the newline before "endstream": "Hi" gives 33.
std::string text_stream(const std::string& text) {
  const std::string content = "BT /F1 14 Tf 20 100 Td (" + text + ") Tj ET";
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

std::string page_dict(const std::vector<int>& annotations) {
  std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R "
                     "/Resources << /Font << /F1 5 0 R >> >>";
  if (!annotations.empty()) page += " /Annots [" + references(annotations) + "]";
  return page + " >>";
}

Octets text_page_pdf(const std::string& text) {
  Octets pdf;
  append(pdf, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  // Position decides the object number, from 1. The counts of 6 below are these five bodies plus
  // the free entry 0, and with_update starts from the same count, so a body added here changes all
  // of them.
  const std::string bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      page_dict({}),
      text_stream(text),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(bodies); ++i) {
    offsets.push_back(pdf.size());
    append(pdf, std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n");
  }
  const std::size_t xref = pdf.size();
  append(pdf, "xref\n0 6\n0000000000 65535 f\r\n");
  char line[32];
  for (std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
    append(pdf, line);
  }
  append(pdf, "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return pdf;
}

Octets with_update(const Octets& pdf, const std::map<int, std::string>& objects) {
  const std::size_t at = find_last(pdf, "startxref") + 9;
  // stoull skips the newline after "startxref" and stops at the one after the number, so the rest
  // of the file does no harm.
  const std::string previous = std::to_string(std::stoull(std::string(pdf.begin() + static_cast<std::ptrdiff_t>(at), pdf.end())));
  Octets out = pdf;
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    append(out, std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
  }
  const std::size_t xref = out.size();
  append(out, "xref\n");
  char line[32];
  // Each object gets a subsection of its own, since the numbers in an update may have gaps, such
  // as 1, 3, 10 and 11.
  for (const auto& [number, offset] : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
    append(out, std::to_string(number) + " 1\n" + line);
  }
  int size = 6;
  for (const auto& [number, offset] : offsets) size = std::max(size, number + 1);
  const std::size_t size_at = find_last(pdf, "/Size ") + 6;
  // /Size must not shrink: after an update with object 11 it is 12, and a later one that replaces
  // only object 4 still has to write 12.
  size = std::max(size, std::stoi(std::string(pdf.begin() + static_cast<std::ptrdiff_t>(size_at), pdf.end())));
  append(out, "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Prev " + previous + " >>\nstartxref\n" + std::to_string(xref) +
                  "\n%%EOF\n");
  return out;
}

std::size_t offset_of(const Octets& pdf, int number) {
  // The newline in front keeps a search for object 1 from matching the end of "11 0 obj"; the 1
  // added steps over it to the number itself.
  return find_last(pdf, "\n" + std::to_string(number) + " 0 obj") + 1;
}

Octets with_raw_update(const Octets& pdf, const std::vector<std::string>& bodies,
                       const std::function<std::string(const std::vector<std::size_t>& offsets, std::size_t previous)>& section) {
  const std::size_t at = find_last(pdf, "startxref") + 9;
  const std::size_t previous = std::stoull(std::string(pdf.begin() + static_cast<std::ptrdiff_t>(at), pdf.end()));
  Octets out = pdf;
  std::vector<std::size_t> offsets;
  for (const std::string& body : bodies) {
    offsets.push_back(out.size());
    append(out, body);
  }
  const std::size_t xref = out.size();
  // startxref gets the place where the section's text begins, so the section must start with its
  // table or object, and end with a newline to keep "startxref" on its own line.
  append(out, section(offsets, previous) + "startxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return out;
}

namespace {

// The signature update itself: the field's widget with `look` (its /Rect,
// an /AP), the page's annotations `annotations` then the widgets, and
// `more` objects taking the place of the update's own of the same number.
Octets signed_update(const Octets& pdf, int index, const std::function<Octets(const Octets& covered)>& sign,
                     const std::string& sub_filter, const std::vector<int>& annotations, const std::string& look,
                     const std::map<int, std::string>& more) {
  const int widget = 10 + 2 * index;
  const std::vector<int> widgets = widgets_up_to(index);
  // The page is replaced whole, so annotations from an earlier update stay on it only when they
  // are passed in again.
  std::vector<int> on_page = annotations;
  on_page.insert(on_page.end(), widgets.begin(), widgets.end());
  std::map<int, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + references(widgets) +
                       "] /SigFlags 3 >> >>"},
               {3, page_dict(on_page)},
               {widget, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Handtekening " + std::to_string(index + 1) +
                            ") /V " + std::to_string(widget + 1) + " 0 R /F 132 " + look + " /P 3 0 R >>"},
               {widget + 1, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /" + sub_filter + " /ByteRange "
                            "[0 0000000000 0000000000 0000000000] /Contents <" +
                                std::string(kContentsDigits, '0') + "> /M (D:20260105120000Z) >>"},
           };
  // Runs after the defaults are set, so that an entry in more replaces the default of the same
  // number.
  for (const auto& [number, body] : more) objects[number] = body;
  Octets out = with_update(pdf, objects);
  // Both searches run on the finished file and stop at the "[" and the "<". Objects are written in
  // ascending order, so one in more with a higher number must not contain either text.
  const std::size_t range_at = find_last(out, "/ByteRange [") + 11;
  const std::size_t a = find_last(out, "/Contents <") + 10;
  // Just past the ">": with "<" at 1500 the second range starts at 9694.
  const std::size_t c = a + kContentsDigits + 2;
  std::string range = "[0 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(out.size() - c);
  range.resize(35, ' ');
  range += "]";
  std::copy(range.begin(), range.end(), out.begin() + static_cast<std::ptrdiff_t>(range_at));
  // Copied after the range is in place, because the range's own digits are among the signed
  // octets.
  Octets covered(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(a));
  covered.insert(covered.end(), out.begin() + static_cast<std::ptrdiff_t>(c), out.end());
  const Octets contents = sign(covered);
  if (2 * contents.size() > kContentsDigits) throw std::runtime_error("signature does not fit");
  static const char* hex = "0123456789ABCDEF";
  for (std::size_t k = 0; k < contents.size(); ++k) {
    out[a + 1 + 2 * k] = static_cast<std::uint8_t>(hex[contents[k] >> 4]);
    out[a + 2 + 2 * k] = static_cast<std::uint8_t>(hex[contents[k] & 15]);
  }
  return out;
}

}  // namespace

// A call with four arguments ends up here, its text read as the /SubFilter; to pass a look, the
// map of objects must be given too.
Octets with_signature(const Octets& pdf, int index, const std::function<Octets(const Octets& covered)>& sign,
                      const std::string& sub_filter, const std::vector<int>& annotations) {
  return signed_update(pdf, index, sign, sub_filter, annotations, "/Rect [0 0 0 0]", {});
}

Octets with_signature(const Octets& pdf, int index, const std::function<Octets(const Octets& covered)>& sign,
                      const std::string& look, const std::map<int, std::string>& more) {
  return signed_update(pdf, index, sign, "adbe.pkcs7.detached", {}, look, more);
}

}  // namespace folvane::test
