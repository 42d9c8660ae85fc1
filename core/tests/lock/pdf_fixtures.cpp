/*
 * Builds PDFs with signature fields octet by octet, and makes encrypted copies of a PDF through
 * qpdf. The signature builder works over one buffer: it lays down the objects with placeholders of
 * fixed width, notes their offsets, and then writes byte ranges and hex contents over them in
 * place. The buffer's length must not change once the cross-reference table is written, because
 * that table and the byte ranges hold offsets from the start of the file.
 */
#include "pdf_fixtures.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <stdexcept>

#include "pdfstr/pdf_strings.h"

namespace folvane::test {
namespace {

struct Placed {
  std::size_t byte_range_at = 0;  // offset of the placeholder "[...]"
  std::size_t contents_at = 0;    // offset of "<"
};

// 36 characters, with room for three numbers of ten digits. The real range is padded to this same
// width, so writing it moves nothing behind it.
constexpr const char* kByteRangePlaceholder = "[0 0000000000 0000000000 0000000000]";

void append(Octets& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

Octets pdf_with_signature_fields(const std::vector<SignatureFieldRecipe>& fields) {
  Octets pdf;
  std::vector<std::size_t> offsets;
  // An object's number is its place in the order of calls, so the calls must follow the numbers
  // that the references below already use.
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    append(pdf, std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
  };
  // Widgets take the even numbers from 4 and their signatures the odd ones from 5: two fields give
  // "4 0 R 6 0 R ", with signatures in 5 and 7.
  std::string refs;
  for (std::size_t i = 0; i < fields.size(); ++i) refs += std::to_string(4 + 2 * i) + " 0 R ";

  append(pdf, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  object("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /SigFlags 3 >> >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + refs + "] >>");

  std::vector<Placed> placed;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SignatureFieldRecipe& f = fields[i];
    object("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Handtekening " + std::to_string(i + 1) + ") /V " +
           std::to_string(5 + 2 * i) + " 0 R /F 132 /Rect [0 0 0 0] /P 3 0 R >>");
    // The same header that object() will write for this dictionary; its length is needed now to
    // turn positions within dict into file offsets.
    const std::string head = std::to_string(offsets.size() + 1) + " 0 obj\n";
    std::string dict = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange ";
    Placed p;
    p.byte_range_at = pdf.size() + head.size() + dict.size();
    dict += kByteRangePlaceholder;
    dict += " /Contents ";
    p.contents_at = pdf.size() + head.size() + dict.size();
    const std::size_t digits = f.sign ? f.reserved_digits : 2 * f.contents.size();
    dict += "<" + std::string(digits, '0') + ">";
    if (!f.time.empty()) dict += " /M " + pdfstr::pdf_text_string(f.time);
    if (!f.reason.empty()) dict += " /Reason " + pdfstr::pdf_text_string(f.reason);
    dict += " >>";
    object(dict);
    placed.push_back(p);
  }

  const std::size_t xref_at = pdf.size();
  append(pdf, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n");
  char line[32];
  for (std::size_t off : offsets) {
    // The format comes to exactly 20 octets an entry, the fixed size a PDF reader relies on to
    // find an entry by its number.
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
    append(pdf, line);
  }
  append(pdf, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
                  std::to_string(xref_at) + "\n%%EOF\n");

  // Byte ranges first, then the contents, so each signature covers the
  // final octets outside its own run.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t a = placed[i].contents_at;
    // Must repeat the choice made when the dictionary was written. Three given octets take 6
    // digits, so with "<" at 700 the second range starts at 708, just past ">".
    const std::size_t digits = fields[i].sign ? fields[i].reserved_digits : 2 * fields[i].contents.size();
    const std::size_t b = a + digits + 2;
    std::string range = "[0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(pdf.size() - b);
    range.resize(35, ' ');
    range += "]";
    std::copy(range.begin(), range.end(), pdf.begin() + static_cast<std::ptrdiff_t>(placed[i].byte_range_at));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SignatureFieldRecipe& f = fields[i];
    const std::size_t a = placed[i].contents_at;
    Octets contents = f.contents;
    if (f.sign) {
      const std::size_t b = a + f.reserved_digits + 2;
      Octets covered(pdf.begin(), pdf.begin() + static_cast<std::ptrdiff_t>(a));
      covered.insert(covered.end(), pdf.begin() + static_cast<std::ptrdiff_t>(b), pdf.end());
      contents = f.sign(covered);
      // A longer signature would run over the ">" and the entries after it. A shorter one leaves
      // the rest of the run as zero digits.
      if (2 * contents.size() > f.reserved_digits) throw std::runtime_error("signature does not fit");
    }
    static const char* digits = "0123456789ABCDEF";
    for (std::size_t k = 0; k < contents.size(); ++k) {
      pdf[a + 1 + 2 * k] = static_cast<std::uint8_t>(digits[contents[k] >> 4]);
      pdf[a + 2 + 2 * k] = static_cast<std::uint8_t>(digits[contents[k] & 15]);
    }
  }
  return pdf;
}

Octets encrypted_copy(const Octets& pdf, bool allow_modify, bool allow_form_filling) {
  QPDF doc;
  doc.processMemoryFile("fixture.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFWriter w(doc);
  w.setOutputMemory();
  // qpdf takes form filling before other modification, the reverse of this function's own
  // parameters. Accessibility and extraction stay allowed, assembly and annotation stay refused.
  w.setR6EncryptionParameters("", "eigenaar", true, true, false, false, allow_form_filling, allow_modify,
                              qpdf_r3p_full, true);
  w.write();
  const auto buffer = w.getBufferSharedPointer();
  return Octets(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

}  // namespace folvane::test
