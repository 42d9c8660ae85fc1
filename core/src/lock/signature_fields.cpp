/*
 * Walks a form's /Fields once, storing the values of signature fields in `values` and, one entry
 * per signature field, the position of its value in `of`. The byte-based calls load the file first
 * and pass FieldKeys built from the same document and bytes; signature_fields on a QPDF passes
 * none. Both signature_fields calls then expand the pair with spread(). An unreadable or encrypted
 * file or an exception gives nothing, whereas a form without a /Fields array gives an empty
 * result.
 */
#include "lock/signature_fields.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "lock/field_keys.h"
#include "lock/qpdf_io.h"

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;

Handle key_of(Handle dict, const char* key) { return dict.isDictionary() ? dict.getKey(key) : Handle::newNull(); }

std::string string_of(Handle dict, const char* key) {
  Handle v = key_of(dict, key);
  return v.isString() ? v.getStringValue() : std::string();
}

// A /ByteRange number as PDFium reads it: a real is cut to its integer, any
// other object is 0; nothing when it does not fit PDFium's int.
std::optional<std::int64_t> range_number(Handle n) {
  if (n.isInteger()) {
    const long long v = n.getIntValue();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return v;
  }
  if (n.isReal()) {
    const double v = n.getNumericValue();
    // Written as a negation so that a NaN, which fails both comparisons, is turned away too; 12.9
    // passes and is cut to 12.
    if (!(v >= INT_MIN && v <= INT_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(v));
  }
  return 0;
}

RawSignature raw_of(Handle value) {
  RawSignature raw;
  if (!value.isDictionary()) return raw;
  if (Handle contents = key_of(value, "/Contents"); contents.isString()) {
    const std::string octets = contents.getStringValue();
    raw.contents.assign(octets.begin(), octets.end());
  }
  raw.time = string_of(value, "/M");
  if (Handle reason = key_of(value, "/Reason"); reason.isString()) raw.reason = reason.getUTF8Value();
  if (Handle sub = key_of(value, "/SubFilter"); sub.isName()) raw.sub_filter = sub.getName().substr(1);
  // A byte range of another length than two ranges stays empty, which the
  // check refuses.
  if (Handle range = key_of(value, "/ByteRange"); range.isArray() && range.getArrayNItems() == 4) {
    for (Handle n : range.getArrayAsVector()) {
      const std::optional<std::int64_t> v = range_number(n);
      if (!v) {
        // One number out of range voids the whole array: [0 10 20 3000000000] ends up empty, not
        // as its first three numbers.
        raw.byte_range.clear();
        break;
      }
      raw.byte_range.push_back(*v);
    }
  }
  return raw;
}

}  // namespace

std::optional<std::vector<RawSignature>> signature_fields(std::span<const std::uint8_t> file) {
  std::optional<DistinctSignatures> read = signature_values(file);
  if (!read) return std::nullopt;
  return spread(read->values, read->of);
}

std::optional<DistinctSignatures> signature_values(std::span<const std::uint8_t> file) {
  auto loaded = load_pdf(file);
  if (!std::holds_alternative<std::unique_ptr<QPDF>>(loaded)) return std::nullopt;
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  FieldKeys keys(pdf, file);
  return signature_values(pdf, {}, &keys);
}

std::optional<std::vector<RawSignature>> signature_fields(QPDF& pdf) {
  std::optional<DistinctSignatures> read = signature_values(pdf);
  if (!read) return std::nullopt;
  return spread(read->values, read->of);
}

std::optional<DistinctSignatures> signature_values(QPDF& pdf, const SignatureValueMet& met, FieldKeys* keys) {
  try {
    if (pdf.isEncrypted()) return std::nullopt;
    DistinctSignatures out;
    Handle fields = key_of(key_of(pdf.getRoot(), "/AcroForm"), "/Fields");
    if (!fields.isArray()) return out;
    // Many fields may share one signature value object, which is read once.
    std::map<QPDFObjGen, std::size_t> read;
    for (Handle field : fields.aitems()) {
      if (keys) field = keys->of(field);
      if (field.isStream()) field = field.getDict();
      Handle type = key_of(field, "/FT");
      if (!type.isName() || type.getName() != "/Sig") continue;
      Handle value = key_of(field, "/V");
      // A direct value has no object number to look it up by, so it takes a new position at once.
      if (!value.isIndirect()) {
        out.of.push_back(out.values.size());
        out.values.push_back(raw_of(value));
        if (met) met(out.values.back());
        continue;
      }
      // The position is taken before the value is appended: fields naming objects 7, 9 and 7 give
      // two values and `of` = 0, 1, 0.
      const auto [at, added] = read.try_emplace(value.getObjGen(), out.values.size());
      if (added) {
        out.values.push_back(raw_of(value));
        if (met) met(out.values.back());
      }
      out.of.push_back(at->second);
    }
    // Value objects of equal content are one signature too.
    DistinctSignatures distinct = distinct_signatures(std::move(out.values));
    // `of` still counts positions in the list before merging, so each is mapped through
    // distinct.of: if objects 7 and 9 have equal content, 0, 1, 0 becomes 0, 0, 0.
    for (std::size_t& v : out.of) v = distinct.of[v];
    distinct.of = std::move(out.of);
    return distinct;
  } catch (const std::exception&) {
    // `met` may already have been handed values by now; the caller gets nothing all the same.
    return std::nullopt;
  }
}

}  // namespace folvane::lock
