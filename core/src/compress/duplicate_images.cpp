/*
 * Finds image streams with equal content by hashing each one, and points references at the copy
 * met first. duplicate_images builds a map from later copies to their first copy, remap_references
 * applies such a map inside one object, and merge_duplicate_images runs both over a whole
 * document. The map is complete before any reference is rewritten, because a rewritten dictionary
 * would digest differently.
 */
#include "compress/duplicate_images.h"

#include <openssl/evp.h>
#include <qpdf/Pipeline.hh>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "compress/image_xobject.h"

namespace folvane::compress {
namespace {

using Digest = std::array<unsigned char, 32>;

// Bytes of a SHA-256 digest are already evenly spread, so the leading ones serve as the hash;
// equality still compares all 32.
struct DigestHash {
  std::size_t operator()(const Digest& d) const {
    std::size_t h;
    std::memcpy(&h, d.data(), sizeof h);
    return h;
  }
};

// SHA-256 over everything written to it.
class Sha256Pipeline final : public Pipeline {
 public:
  Sha256Pipeline() : Pipeline("folvane sha256", nullptr), ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) {
      throw std::runtime_error("SHA-256 unavailable");
    }
  }
  void write(unsigned char const* data, size_t len) override {
    if (EVP_DigestUpdate(ctx_.get(), data, len) != 1) throw std::runtime_error("SHA-256 failed");
  }
  void finish() override {}
  // Works once per pipeline: after EVP_DigestFinal_ex the context needs a new init before it can
  // take more data.
  Digest digest() {
    Digest d{};
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), d.data(), &n) != 1 || n != d.size()) throw std::runtime_error("SHA-256 failed");
    return d;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// The dictionary's printed form, then the stored (still encoded) bytes.
// qpdf prints dictionary keys sorted, so two dictionaries that differ only
// in key order digest alike: the same image, merged.
std::optional<Digest> image_digest(QPDFObjectHandle stream) {
  Sha256Pipeline sha;
  // References print as object numbers, so two images whose /SMask entries name different objects
  // digest differently even when those masks are equal.
  const std::string dict = stream.getDict().unparse();
  sha.write(reinterpret_cast<unsigned char const*>(dict.data()), dict.size());
  bool filtered = false;
  if (!stream.pipeStreamData(&sha, &filtered, 0, qpdf_dl_none, true, false)) return std::nullopt;
  return sha.digest();
}

// Replaces the reference or descends into a direct container.
template <class Replace>
void remap_value(QPDFObjectHandle value, const ReplacementMap& replacements, Replace replace) {
  // The walk stops at a reference, so cycles such as /Parent and /Kids cannot trap it; the object
  // behind it is rewritten when the caller passes that object itself.
  if (value.isIndirect()) {
    auto it = replacements.find(value.getObjGen());
    if (it != replacements.end()) replace(it->second);
    return;
  }
  if (value.isArray() || value.isDictionary()) remap_references(value, replacements);
}

}  // namespace

void remap_references(QPDFObjectHandle object, const ReplacementMap& replacements) {
  if (object.isStream()) {
    remap_references(object.getDict(), replacements);
  } else if (object.isArray()) {
    const int n = object.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      remap_value(object.getArrayItem(i), replacements,
                  [&](const QPDFObjectHandle& to) { object.setArrayItem(i, to); });
    }
  } else if (object.isDictionary()) {
    for (const std::string& key : object.getKeys()) {
      remap_value(object.getKey(key), replacements,
                  [&](const QPDFObjectHandle& to) { object.replaceKey(key, to); });
    }
  }
}

ReplacementMap duplicate_images(QPDF& pdf) {
  std::unordered_map<Digest, QPDFObjectHandle, DigestHash> first_with;
  ReplacementMap replacements;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!is_image_xobject(object)) continue;
    const std::optional<Digest> digest = image_digest(object);
    if (!digest) continue;
    // With identical images 5, 9 and 12 met in that order, 5 stays and both 9 and 12 map to 5. A
    // first copy is never itself a key, so one lookup per reference is enough.
    auto [it, inserted] = first_with.try_emplace(*digest, object);
    if (!inserted) replacements.emplace(object.getObjGen(), it->second);
  }
  return replacements;
}

void merge_duplicate_images(QPDF& pdf) {
  const ReplacementMap replacements = duplicate_images(pdf);
  if (replacements.empty()) return;
  for (QPDFObjectHandle object : pdf.getAllObjects()) remap_references(object, replacements);
  // The trailer is not one of the numbered objects, so the loop above does not reach its
  // references.
  remap_references(pdf.getTrailer(), replacements);
}

}  // namespace folvane::compress
