#include "sign/sign_prepare.h"

#include <openssl/rand.h>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>

#include "crypto/sha256.h"
#include "der/cms_signed_attributes.h"
#include "engine/page_tree_check.h"
#include "incremental/byte_scan.h"
#include "incremental/trailer_scan.h"
#include "incremental/update_writer.h"
#include "incremental/xref_section.h"
#include "lock/qpdf_io.h"
#include "pdfstr/pdf_strings.h"
#include "sign/certificate.h"
#include "sign/prepared_file.h"
#include "sign/sign_session.h"
#include "sign/signature_field.h"
#include "util/unicode_whitespace.h"

namespace folvane::sign {
namespace {

using bridge::Bytes;
using engine::EngineError;

constexpr const char* kUnreadable = "het document kon niet worden gelezen";
constexpr const char* kNotRewritten = "het document kon niet opnieuw worden opgeslagen";
constexpr std::string_view kSigPrefix =
    "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange ";
constexpr std::string_view kByteRangeHolder = "[0 0000000000 0000000000 0000000000]";
constexpr std::size_t kByteRangeWidth = 36;

EngineError refusal(const std::string& message) { return EngineError::pdf("ondertekenen: " + message); }

std::int64_t system_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::string ref_text(std::uint64_t number, std::uint64_t generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " R";
}

std::optional<std::string> field_name() {
  unsigned char random[4];
  if (RAND_bytes(random, sizeof random) != 1) return std::nullopt;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", random[0], random[1], random[2], random[3]);
  return std::string("Handtekening ") + hex;
}

// The highest number of an object the file holds: its cross-reference
// entries. A reference to a number that no entry has names nothing (a reader
// takes it as null), however high it is.
std::uint64_t highest_object_number(QPDF& pdf) {
  std::uint64_t highest = 0;
  for (const auto& [id, entry] : pdf.getXRefTable()) highest = std::max<std::uint64_t>(highest, id.getObj());
  return highest;
}

// Everything of the update that is read from the loaded document; made while
// qpdf still reads the input buffer, which may move once this is done.
struct UpdatePlan {
  std::uint64_t n = 0;          // the signature dictionary; n + 1 is the field
  std::uint64_t next_free = 0;  // /Size of the update
  QPDFObjGen root;
  QueuedObjects queue;
  std::optional<std::string> info;
  std::optional<std::string> id;
};

engine::Result<UpdatePlan> plan_update(QPDF& pdf, const std::string& name) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  QPDFObjectHandle root = trailer.getKey("/Root");
  if (!root.isIndirect()) return refusal("/Root ontbreekt");
  const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
  if (pages.empty()) return refusal("het document heeft geen pagina's");
  QPDFObjectHandle page = pages.front();

  UpdatePlan plan;
  plan.root = root.getObjGen();
  // The new objects follow every object the file holds: from /Size, or past
  // the highest entry when /Size falls short of it. The signature, the field,
  // a new form and a cross-reference stream must all be numbers a reader
  // accepts, or no reader would find the signature.
  QPDFObjectHandle size = trailer.getKey("/Size");
  const std::int64_t declared = size.isInteger() ? std::max<std::int64_t>(0, size.getIntValue()) : 0;
  plan.n = std::max(highest_object_number(pdf) + 1, static_cast<std::uint64_t>(declared));
  if (!incremental::within_object_numbers(plan.n + 4)) return refusal(incremental::kNoFreeObjectNumbers);
  const std::uint64_t n = plan.n;
  plan.next_free = n + 2;
  // The new objects exist in this scratch copy of the document, so that
  // references to them are kept where they are set (qpdf drops a key whose
  // value resolves to null).
  for (std::uint64_t k = n; k <= n + 2; ++k) {
    pdf.replaceObject(QPDFObjGen(static_cast<int>(k), 0), QPDFObjectHandle::newDictionary());
  }

  const QPDFObjGen page_id = page.getObjGen();
  plan.queue.push_back({n + 1, 0,
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T " + pdfstr::pdf_text_string(name) + " /V " +
                            ref_text(n, 0) + " /F 132 /Rect [0 0 0 0] /P " +
                            ref_text(static_cast<std::uint64_t>(page_id.getObj()), static_cast<std::uint64_t>(page_id.getGen())) +
                            " >>"});

  QPDFObjectHandle page_copy = page.shallowCopy();
  if (add_reference_to_array(pdf, page_copy, "/Annots", n + 1, plan.queue)) {
    queue_object(plan.queue, page_id, serialize_object(page_copy));
  }

  QPDFObjectHandle catalog = root.shallowCopy();
  QPDFObjectHandle form = catalog.getKey("/AcroForm");
  if (form.isIndirect() && form.isDictionary()) {
    QPDFObjectHandle form_copy = form.shallowCopy();
    add_reference_to_array(pdf, form_copy, "/Fields", n + 1, plan.queue);
    form_copy.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
    queue_object(plan.queue, form.getObjGen(), serialize_object(form_copy));
  } else if (form.isDictionary()) {
    QPDFObjectHandle form_copy = form.shallowCopy();
    add_reference_to_array(pdf, form_copy, "/Fields", n + 1, plan.queue);
    form_copy.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
    catalog.replaceKey("/AcroForm", form_copy);
    queue_object(plan.queue, plan.root, serialize_object(catalog));
  } else {
    // Absent, or a reference to anything but a dictionary: a new form.
    queue_object(plan.queue, QPDFObjGen(static_cast<int>(n + 2), 0),
                 "<< /Fields [" + ref_text(n + 1, 0) + "] /SigFlags 3 >>");
    catalog.replaceKey("/AcroForm", reference_to(pdf, n + 2));
    queue_object(plan.queue, plan.root, serialize_object(catalog));
    plan.next_free = n + 3;
  }

  if (trailer.hasKey("/Info")) plan.info = trailer.getKey("/Info").unparse();
  if (trailer.hasKey("/ID")) plan.id = trailer.getKey("/ID").unparse();
  return plan;
}

std::string signature_dictionary(std::uint64_t digits, const CertificateInfo& signer, std::int64_t now,
                                 const std::optional<std::string>& reason, const std::optional<std::string>& location,
                                 const std::optional<std::string>& contact) {
  std::string text;
  text.reserve(kSigPrefix.size() + kByteRangeHolder.size() + digits + 256);
  text.append(kSigPrefix).append(kByteRangeHolder).append(" /Contents <");
  text.append(digits, '0');
  text.append("> /M ").append(pdfstr::pdf_text_string(pdfstr::pdf_date_utc(now)));
  if (!signer.subject.empty()) text.append(" /Name ").append(pdfstr::pdf_text_string(signer.subject));
  const std::pair<const char*, const std::optional<std::string>*> optional_texts[] = {
      {"Reason", &reason}, {"Location", &location}, {"ContactInfo", &contact}};
  for (const auto& [key, value] : optional_texts) {
    if (!*value) continue;
    const std::string_view trimmed = util::trim_whitespace(**value);
    if (trimmed.empty()) continue;
    text.append(" /").append(key).append(" ").append(pdfstr::pdf_text_string(trimmed));
  }
  text.append(" >>");
  return text;
}

// The update as text, before it joins the file: `base` is the file offset
// its first octet will have.
struct UpdateText {
  std::uint64_t base = 0;
  std::string text;
  std::uint64_t end() const { return base + text.size(); }
};

std::uint64_t append_object(UpdateText& update, std::uint64_t number, std::uint64_t generation, std::string_view body,
                            std::vector<incremental::XrefEntry>& entries) {
  const std::uint64_t at = update.end();
  entries.push_back({number, generation, at});
  update.text += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  update.text += body;
  update.text += "\nendobj\n";
  return at;
}

// Copies the input to the start of `out` and hashes it on the way, one
// piece at a time, so each piece is hashed while it is still in the cache.
void copy_and_hash(std::span<const std::uint8_t> input, std::uint8_t* out, crypto::Sha256& hash) {
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  for (std::size_t at = 0; at < input.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, input.size() - at);
    std::memcpy(out + at, input.data() + at, n);
    hash.update(std::span<const std::uint8_t>(out + at, n));
  }
}

}  // namespace

std::uint64_t reserved_digits(std::uint64_t chain_octets) { return 8192 + 2 * chain_octets; }

engine::Result<bridge::PdfSignRequest> sign_prepare_document(std::span<const std::uint8_t> input,
                                                             bridge::List<Bytes> chain,
                                                             std::optional<std::string> reason,
                                                             std::optional<std::string> location,
                                                             std::optional<std::string> contact,
                                                             std::optional<std::int64_t> now,
                                                             bridge::ArgumentMessage* message) {
  if (chain.empty()) return refusal("geen certificaat");
  auto parsed = parse_certificate(chain.front());
  if (!parsed) return parsed.error();
  const CertificateInfo& signer = parsed.value();
  const std::int64_t moment = now.value_or(system_now());
  if (moment < signer.not_before) return refusal("dit certificaat is nog niet geldig");
  if (signer.not_after < moment) {
    return refusal("dit certificaat is verlopen (" + pdfstr::pdf_date_display(pdfstr::pdf_date_utc(signer.not_after)) + ")");
  }
  if (!signer.can_sign) return refusal("dit certificaat is niet bedoeld voor handtekeningen");

  const std::string encrypted = "het document is beveiligd met een wachtwoord en kan hier niet worden ondertekend";
  // The file as qpdf reads it: the input in place, or its rewrite.
  std::span<const std::uint8_t> pdf = input;
  Bytes rewritten;
  auto loaded = lock::load_pdf(pdf);
  if (auto* failure = std::get_if<lock::LoadFailure>(&loaded)) {
    return refusal(failure->needs_password ? encrypted : kUnreadable);
  }
  auto document = std::move(std::get<std::unique_ptr<QPDF>>(loaded));
  try {
    if (document->isEncrypted() || document->getTrailer().hasKey("/Encrypt")) return refusal(encrypted);
    // qpdf lists the pages (here and when it writes) by recursion, one call
    // per level of the tree: a tree past the depth PDFium reads is refused
    // as every other command refuses it.
    if (engine::page_tree_loops(*document)) return refusal(engine::kUnreadableDocument);
  } catch (const std::exception&) {
    return refusal(kUnreadable);
  }

  const auto startxref = incremental::find_startxref(incremental::as_text(pdf));
  if (!startxref) return refusal("startxref niet gevonden");
  // The update continues the file's last cross-reference section in its own
  // form. Only a file whose section cannot be found is written anew (qpdf
  // repairs it) before the update, unless a signature would break.
  incremental::SectionKind kind = incremental::section_kind(incremental::as_text(pdf), *startxref);
  if (kind == incremental::SectionKind::unknown) {
    if (incremental::find_bytes(incremental::as_text(pdf), "/ByteRange")) {
      return refusal("dit document heeft al een handtekening in een vorm die hier niet kan worden aangevuld");
    }
    try {
      rewritten = lock::write_pdf(*document, pdf.size() + pdf.size() / 8 + 4096, [](QPDFWriter& w) {
        w.setObjectStreamMode(qpdf_o_disable);
        w.setLinearization(false);
      });
    } catch (const std::exception&) {
      return refusal(kNotRewritten);
    }
    document.reset();
    pdf = rewritten;
    auto reloaded = lock::load_pdf(pdf);
    if (std::holds_alternative<lock::LoadFailure>(reloaded)) return refusal(kUnreadable);
    document = std::move(std::get<std::unique_ptr<QPDF>>(reloaded));
    kind = incremental::SectionKind::table;
  }
  const auto prev = incremental::find_startxref(incremental::as_text(pdf));
  if (!prev) return refusal("startxref niet gevonden");

  const auto name = field_name();
  if (!name) return refusal("interne fout");
  engine::Result<UpdatePlan> planned = refusal(kUnreadable);
  try {
    planned = plan_update(*document, *name);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    return refusal(what.find(" is geen array") != std::string::npos ? what : kUnreadable);
  }
  document.reset();  // the buffer may move from here on
  if (!planned) return planned.error();
  UpdatePlan& plan = planned.value();

  std::uint64_t chain_octets = 0;
  for (const Bytes& certificate : chain) chain_octets += certificate.size();
  const std::uint64_t digits = reserved_digits(chain_octets);
  const std::string dictionary = signature_dictionary(digits, signer, moment, reason, location, contact);

  std::size_t queued_octets = 0;
  for (const auto& o : plan.queue) queued_octets += o.body.size() + 64;
  UpdateText update{pdf.size(), {}};
  update.text.reserve(1 + dictionary.size() + queued_octets + 64 * (plan.queue.size() + 2) + 512);

  if (pdf.empty() || (pdf.back() != '\n' && pdf.back() != '\r')) update.text.push_back('\n');
  std::vector<incremental::XrefEntry> entries;
  const std::uint64_t sig_at = append_object(update, plan.n, 0, dictionary, entries);
  const std::uint64_t header = std::to_string(plan.n).size() + std::string_view(" 0 obj\n").size();
  const std::uint64_t placeholder = sig_at + header + kSigPrefix.size();
  const std::uint64_t a = placeholder + kByteRangeHolder.size() + std::string_view(" /Contents ").size();

  std::sort(plan.queue.begin(), plan.queue.end(), [](const auto& x, const auto& y) {
    return x.number != y.number ? x.number < y.number : x.generation < y.generation;
  });
  for (const auto& o : plan.queue) append_object(update, o.number, o.generation, o.body, entries);

  std::string trailer_entries =
      " /Root " + ref_text(static_cast<std::uint64_t>(plan.root.getObj()), static_cast<std::uint64_t>(plan.root.getGen())) +
      " /Prev " + std::to_string(*prev);
  if (plan.info) trailer_entries += " /Info " + *plan.info;
  if (plan.id) trailer_entries += " /ID " + *plan.id;
  const std::uint64_t xref_at = update.end();
  update.text += kind == incremental::SectionKind::stream
                     ? incremental::xref_stream_section(std::move(entries), xref_at, plan.next_free, trailer_entries)
                     : incremental::xref_table_section(std::move(entries), xref_at, plan.next_free, trailer_entries);

  const std::uint64_t b = a + 1 + digits + 1;
  const std::uint64_t c = update.end() - b;
  std::string range = "[0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
  if (range.size() >= kByteRangeWidth) return refusal("document te groot");
  range.resize(kByteRangeWidth - 1, ' ');
  range += ']';
  std::memcpy(update.text.data() + (placeholder - update.base), range.data(), range.size());

  // The signed file: the input and the update in the one block that the
  // finish posts as its reply. The input lies wholly before the hexadecimal
  // run and is hashed where it lies; then it stays there, the block grown
  // around it, or is copied once.
  crypto::Sha256 hash;
  std::optional<PreparedFile> prepared;
  const bool in_message = message != nullptr && pdf.data() == input.data();
  if (in_message) {
    hash.update(pdf);
    prepared = PreparedFile::in_message(*message, pdf, static_cast<std::size_t>(update.end()));
  }
  if (!prepared) {
    prepared = PreparedFile::allocate(static_cast<std::size_t>(update.end()));
    if (!prepared) return refusal("document te groot");
    if (in_message) std::memcpy(prepared->bytes().data(), pdf.data(), pdf.size());
    else copy_and_hash(pdf, prepared->bytes().data(), hash);
  }
  pdf = {};  // the input may have moved with its block
  std::uint8_t* out = prepared->bytes().data();
  std::memcpy(out + update.base, update.text.data(), update.text.size());
  hash.update(std::span<const std::uint8_t>(out + update.base, a - update.base));
  hash.update(std::span<const std::uint8_t>(out + b, c));
  const crypto::Sha256Digest digest = hash.finish();

  bridge::PdfSignRequest request;
  request.signedAttributes = der::build_signed_attributes(digest, chain.front());
  const crypto::Sha256Digest to_sign = crypto::sha256(request.signedAttributes);
  request.toSign.assign(to_sign.begin(), to_sign.end());
  request.isEc = signer.is_ec;
  request.session = take_session_id();
  store_sign_session(request.session, SignSession{std::move(*prepared), request.signedAttributes, std::move(chain), a + 1,
                                                  digits, signer.is_ec, digest});
  return request;
}

}  // namespace folvane::sign
