// Every record and enum that crosses the bridge. Each record lists its fields
// in wire order through fields(); the codec reads and writes them in that order.
#pragma once

#include <tuple>

#include "folvane/bridge/types.h"

namespace folvane::bridge {

#define FOLVANE_FIELDS(...)                                 \
  auto fields() { return std::tie(__VA_ARGS__); }           \
  auto fields() const { return std::tie(__VA_ARGS__); }     \
  bool operator==(const auto& o) const { return fields() == o.fields(); }

// ---- enums ----
enum class PdfLock : i32 { none = 0, signOnly = 1, sealed = 2 };
enum class PdfCompressLevel : i32 { lossless = 0, standard = 1, strong = 2 };
enum class PdfFieldKind : i32 { checkbox = 0, text = 1 };
// Whether a signer's identity is confirmed, and if not, why not.
enum class PdfSignerTrust : i32 {
  untrustedIssuer = 0,  // no chain to an issuer trusted for signing
  confirmed = 1,
  checking = 2,         // the answer follows (the certificate database is busy)
  expired = 3,          // a certificate of the chain had expired at signing time
  notYetValid = 4,      // a certificate of the chain was not yet valid then
  notForSigning = 5,    // its key usage or extended key usage is not signing
  issuerExpired = 6,    // an issuer of the signer's certificate had expired at the time checked
  issuerNotYetValid = 7,  // an issuer was not yet valid then
  distrusted = 8,       // the user's database marks a certificate of the chain as not trusted
  unavailable = 9,      // the certificate database cannot be read now; asked again later
};

// What the check of one signature over the file found.
enum class PdfSignatureCheck : i32 {
  unreadable = 0,      // no signature container that can be read
  valid = 1,           // it verifies, and nothing it does not cover changes what is shown
  changed = 2,         // the octets it covers are not those that were signed
  changedAfter = 3,    // it verifies over an earlier revision, which later updates changed
  badSignature = 4,    // its signature value does not check with the signer's key
  severalSigners = 5,  // its container holds more than one signer
  noCertificate = 6,   // its container does not carry the signer's certificate
  unsupported = 7,     // an algorithm of it is not supported
  badByteRange = 8,    // its byte range does not cover the file but its own /Contents
};

template <class E> struct EnumInfo;
template <> struct EnumInfo<PdfLock> {
  static constexpr const char* name = "PdfLock";
  static constexpr i32 count = 3;
};
template <> struct EnumInfo<PdfCompressLevel> {
  static constexpr const char* name = "PdfCompressLevel";
  static constexpr i32 count = 3;
};
template <> struct EnumInfo<PdfFieldKind> {
  static constexpr const char* name = "PdfFieldKind";
  static constexpr i32 count = 2;
};
template <> struct EnumInfo<PdfSignerTrust> {
  static constexpr const char* name = "PdfSignerTrust";
  static constexpr i32 count = 10;
};
template <> struct EnumInfo<PdfSignatureCheck> {
  static constexpr const char* name = "PdfSignatureCheck";
  static constexpr i32 count = 9;
};

// ---- argument records ----
struct PdfNormRect {
  f32 x = 0, y = 0, w = 0, h = 0;
  FOLVANE_FIELDS(x, y, w, h)
};

struct PdfNewField {
  u32 page = 0;
  PdfNormRect rect;
  PdfFieldKind kind = PdfFieldKind::checkbox;
  bool checked = false;
  FOLVANE_FIELDS(page, rect, kind, checked)
};

// `hit`: the mark was made from a hit of the find for redaction and takes
// the characters of the hit (those whose box has its centre in the
// rectangle), not everything the rectangle touches.
struct PdfRedaction {
  u32 page = 0;
  PdfNormRect rect;
  bool hit = false;
  FOLVANE_FIELDS(page, rect, hit)
};

struct PdfInkStroke {
  List<f32> points;
  FOLVANE_FIELDS(points)
};

struct PdfMetadataEdit {
  Opt<Str> title, author, subject, keywords, creator, producer;
  FOLVANE_FIELDS(title, author, subject, keywords, creator, producer)
};

struct PdfFallbackFont {
  Opt<Str> fontFile;
  Opt<Str> builtin;
  bool bold = false;
  bool italic = false;
  FOLVANE_FIELDS(fontFile, builtin, bold, italic)
};

struct PdfLineLayout {
  List<f32> lefts;
  List<f32> baselines;
  f32 lineHeight = 0;
  FOLVANE_FIELDS(lefts, baselines, lineHeight)
};

struct PdfRecognizedText {
  Str text;
  f32 x = 0, y = 0, w = 0, h = 0;
  FOLVANE_FIELDS(text, x, y, w, h)
};

// ---- result records ----
struct PdfPageSize {
  f32 width = 0, height = 0;
  FOLVANE_FIELDS(width, height)
};

struct PdfDocumentInfo {
  u32 handle = 0;
  u32 pageCount = 0;
  List<PdfPageSize> pages;
  Opt<Str> title;
  Opt<Str> pdfa;
  // The document's form is not shown: its field tree has too many paths
  // (kids that repeat or refer back) to be loaded in reasonable time, so the
  // pages are drawn without their fields.
  bool formLeftOut = false;
  // The document is protected by a password (it has a security handler);
  // a merge result never is.
  bool encrypted = false;
  // The document has an interactive form.
  bool hasForm = false;
  FOLVANE_FIELDS(handle, pageCount, pages, title, pdfa, formLeftOut, encrypted, hasForm)
};

struct PdfRendered {
  u32 width = 0, height = 0;
  Bytes pixels;
  FOLVANE_FIELDS(width, height, pixels)
};

struct PdfComment {
  u32 index = 0;
  PdfNormRect rect;
  Str text;
  Opt<Str> author;
  Opt<Str> date;
  bool isNote = false;
  Opt<Str> name;
  Opt<Str> inReplyTo;
  Opt<Str> state;
  FOLVANE_FIELDS(index, rect, text, author, date, isNote, name, inReplyTo, state)
};

struct PdfTextHit {
  u32 page = 0;
  PdfNormRect rect;
  FOLVANE_FIELDS(page, rect)
};

struct PdfSearchHit {
  List<PdfNormRect> rects;
  Str before, match, after;
  FOLVANE_FIELDS(rects, before, match, after)
};

struct PdfTextSelection {
  Str text;
  List<PdfNormRect> rects;
  FOLVANE_FIELDS(text, rects)
};

struct PdfMetadata {
  Opt<Str> title, author, subject, keywords, creator, producer, created, modified;
  bool editable = false;
  FOLVANE_FIELDS(title, author, subject, keywords, creator, producer, created, modified, editable)
};

struct PdfCompressed {
  Bytes bytes;
  u64 originalSize = 0;
  u64 newSize = 0;
  u32 imagesDownscaled = 0;
  FOLVANE_FIELDS(bytes, originalSize, newSize, imagesDownscaled)
};

struct PdfLockInfo {
  bool opened = false;
  bool encrypted = false;
  u32 signatureCount = 0;
  bool sealed = false;
  FOLVANE_FIELDS(opened, encrypted, signatureCount, sealed)
};

struct PdfSignatureInfo {
  Opt<Str> signer, date, reason;
  // The signature verifies over the file as it was opened (false for one
  // that could not be checked).
  bool verified = false;
  // The signer's identity is confirmed: `trust` is confirmed.
  bool trusted = false;
  PdfSignerTrust trust = PdfSignerTrust::untrustedIssuer;
  // Why it verifies or not; `verified` is `check` == valid.
  PdfSignatureCheck check = PdfSignatureCheck::unreadable;
  FOLVANE_FIELDS(signer, date, reason, verified, trusted, trust, check)
};

struct PdfSignatureState {
  List<PdfSignatureInfo> signatures;
  bool removable = false;
  bool removed = false;
  FOLVANE_FIELDS(signatures, removable, removed)
};

struct PdfCertificate {
  Str id, name, issuer;
  i64 validFrom = 0, validUntil = 0;
  bool isEc = false;
  bool canSign = false;
  FOLVANE_FIELDS(id, name, issuer, validFrom, validUntil, isEc, canSign)
};

struct PdfSignRequest {
  u32 session = 0;
  Bytes signedAttributes;
  Bytes toSign;
  bool isEc = false;
  FOLVANE_FIELDS(session, signedAttributes, toSign, isEc)
};

struct PdfTextItem {
  u32 index = 0;
  Str text;
  PdfNormRect rect;
  Str fontKey, baseFont, family;
  bool bold = false, italic = false;
  f32 size = 0;
  u32 color = 0;
  bool embedded = false, subset = false;
  // The font descriptor's flags: a serif face, a fixed-pitch face.
  bool serif = false, fixedPitch = false;
  FOLVANE_FIELDS(index, text, rect, fontKey, baseFont, family, bold, italic, size, color, embedded, subset, serif,
                 fixedPitch)
};

struct PdfTextBlock {
  PdfTextItem first;
  List<u32> objects;
  List<Str> lines;
  FOLVANE_FIELDS(first, objects, lines)
};

struct PdfBlockPlacement {
  List<f32> lefts;
  List<f32> baselines;
  f32 lineHeight = 0, width = 0, fontSize = 0;
  FOLVANE_FIELDS(lefts, baselines, lineHeight, width, fontSize)
};

struct PdfBlockEditResult {
  List<u32> objects;
  List<Str> lines;
  bool flag = false;
  PdfLineLayout previous;
  FOLVANE_FIELDS(objects, lines, flag, previous)
};

struct PdfObjectEditResult {
  u32 value = 0;
  bool flag = false;
  List<u32> objects;
  FOLVANE_FIELDS(value, flag, objects)
};

struct PdfFontMatch {
  Str path, family, style;
  FOLVANE_FIELDS(path, family, style)
};

// ---- the print dialog the core asks of the application ----
struct PrintDialogRequest {
  u32 maxPage = 0;
  Str title;
  List<Str> printers;  // the default first
  FOLVANE_FIELDS(maxPage, title, printers)
};

struct PrintDialogAnswer {
  u32 outcome = 0;  // 0 cancelled, 1 failed, 2 print
  u32 code = 0;     // why the dialog failed
  bool pageNums = false;
  u32 from = 0, to = 0;
  u32 copies = 1;
  bool collate = false;
  bool toFile = false;
  Str target;  // the printer's name, or the absolute path of the PDF file
  FOLVANE_FIELDS(outcome, code, pageNums, from, to, copies, collate, toFile, target)
};

#undef FOLVANE_FIELDS

}  // namespace folvane::bridge
