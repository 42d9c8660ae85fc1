// Small PDFs made with qpdf for the compression tests: pages with chosen
// media boxes and images of chosen size, filter, colour space and masks.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <string>

#include "folvane/bridge/types.h"

namespace folvane::test {

using bridge::Bytes;

inline constexpr const char* kA4 = "[0 0 595.28 841.89]";
inline constexpr const char* kLetter = "[0 0 612 792]";
// Long side 842: 842 / 72 × 150 rounds up to 1755, like a page without box.
inline constexpr const char* kA4Rounded = "[0 0 595 842]";

// A scanned-photo-like picture: smooth gradients with fine noise, which
// Flate packs poorly and JPEG well.
Bytes photo_pixels(std::uint32_t width, std::uint32_t height, int components, std::uint32_t seed = 1);

// `lines` lines of text in the page's font /F1, as content stream syntax.
std::string page_text(int lines);

// The image's stored form.
enum class Stored { flate, none, dct };

struct ImageRecipe {
  std::uint32_t width = 64;
  std::uint32_t height = 64;
  std::string colour_space = "/DeviceRGB";  // PDF syntax; empty: no entry
  int components = 3;                       // samples per pixel in the data
  int bits = 8;
  Stored stored = Stored::flate;
  std::string extra;                        // more dictionary entries, PDF syntax
  std::uint32_t seed = 1;
  int fill = -1;                            // 0..255: every sample this value

  ImageRecipe& size(std::uint32_t w, std::uint32_t h) { width = w; height = h; return *this; }
  ImageRecipe& space(std::string cs, int n) { colour_space = std::move(cs); components = n; return *this; }
  ImageRecipe& bpc(int b) { bits = b; return *this; }
  ImageRecipe& as(Stored s) { stored = s; return *this; }
  ImageRecipe& with(std::string entries) { extra += " " + entries; return *this; }
  ImageRecipe& seeded(std::uint32_t s) { seed = s; return *this; }
  ImageRecipe& filled(int v) { fill = v; return *this; }
};

inline ImageRecipe image_of(std::uint32_t width, std::uint32_t height) { return ImageRecipe().size(width, height); }

// Data encoded with zlib (level 1, quick) / as JPEG at quality 90 (with qpdf's own
// encoder, not ours).
std::string flate(const Bytes& data);
std::string jpeg(const Bytes& pixels, std::uint32_t width, std::uint32_t height, int components);

class FixturePdf {
 public:
  explicit FixturePdf(std::string version = "1.4");

  QPDF& pdf() { return pdf_; }

  // A page with the given media box (PDF syntax; empty: none) and an
  // unfiltered content stream.
  QPDFObjectHandle add_page(const std::string& media_box = kA4);
  // An image stream, not yet shown anywhere.
  QPDFObjectHandle image(const ImageRecipe& recipe);
  // A stream with the given dictionary (PDF syntax) and stored bytes.
  QPDFObjectHandle stream(const std::string& dict, const std::string& stored);
  // An ICC-based colour space with `n` components (PDF syntax naming a new
  // profile stream).
  std::string icc_space(int n);
  // Shows `image` on `page` (a resource and a Do in the content).
  void show(QPDFObjectHandle page, QPDFObjectHandle image);
  // Appends to the page's (unfiltered) content stream.
  void append_content(QPDFObjectHandle page, const std::string& text);
  // An indirect object from PDF syntax; nothing refers to it yet.
  QPDFObjectHandle object(const std::string& text);

  // The file: classic cross-reference table, streams as stored, objects
  // nothing refers to kept, no object streams.
  Bytes bytes();
  // The same, encrypted with the given user password.
  Bytes encrypted_bytes(const char* user_password);

 private:
  QPDF pdf_;
  std::string version_;
  int shown_ = 0;
};

}  // namespace folvane::test
