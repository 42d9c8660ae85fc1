/*
 * Builds test PDFs in memory through qpdf and writes them out with every stream exactly as it was
 * stored. Sample data starts as generated pixels, is packed with zlib or qpdf's JPEG encoder, and
 * goes into the document as a raw stream with a matching dictionary. Pages come first: showing an
 * image or adding text edits the resources and the content stream that a new page is given. The
 * output depends on the calls made and their order, as object numbers and image names are handed
 * out in sequence.
 */
#include "compress/pdf_fixture.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace folvane::test {
namespace {

std::string to_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The pipeline must be finished before this call, or qpdf throws.
Bytes buffer_bytes(Pl_Buffer& buffer) {
  auto b = buffer.getBufferSharedPointer();
  return Bytes(b->getBuffer(), b->getBuffer() + b->getSize());
}

// With compression off and decoding at none, qpdf passes stream data through untouched, so a test
// knows which bytes the compressor receives. The static ID keeps plain output the same from run to
// run.
Bytes write(QPDF& pdf, const std::string& version, const char* user_password) {
  Pl_Buffer out("fixture");
  QPDFWriter w(pdf);
  w.setOutputPipeline(&out);
  w.setCompressStreams(false);
  w.setDecodeLevel(qpdf_dl_none);
  w.setObjectStreamMode(qpdf_o_disable);
  w.setPreserveUnreferencedObjects(true);
  w.setStaticID(true);
  // The version applies to plain files only: R6 encryption brings its own minimum, and qpdf drops
  // encryption that a forced older version cannot carry.
  if (user_password) {
    w.setR6EncryptionParameters(user_password, "eigenaar", true, true, true, true, true, true, qpdf_r3p_full, true);
  } else {
    w.forcePDFVersion(version);
  }
  w.write();
  return buffer_bytes(out);
}

}  // namespace

// The same arguments give the same picture; the seed shifts the wave and starts the noise, so
// different seeds give images that are not duplicates. The wave stays within ±100 and the noise
// within -8..7, so samples run from 20 to 235.
Bytes photo_pixels(std::uint32_t width, std::uint32_t height, int components, std::uint32_t seed) {
  Bytes out(static_cast<std::size_t>(width) * height * components);
  // wave(x, y, c) = 100 sin((x + 40c + seed) / 37) cos((y + 13c) / 53), from
  // per-column and per-row tables.
  std::vector<double> across(static_cast<std::size_t>(width) * components);
  std::vector<double> down(static_cast<std::size_t>(height) * components);
  for (std::uint32_t x = 0; x < width; ++x) {
    for (int c = 0; c < components; ++c) across[x * components + c] = 100.0 * std::sin((x + 40.0 * c + seed) / 37.0);
  }
  for (std::uint32_t y = 0; y < height; ++y) {
    for (int c = 0; c < components; ++c) down[y * components + c] = std::cos((y + 13.0 * c) / 53.0);
  }
  std::uint32_t state = seed * 2654435761u + 12345u;
  std::size_t i = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        state = state * 1664525u + 1013904223u;
        const int wave = static_cast<int>(across[x * components + c] * down[y * components + c]);
        // The top four bits, 0..15, moved to -8..7. The low bits of such a generator repeat after
        // a short period and would show as a pattern.
        const int noise = static_cast<int>(state >> 28) - 8;
        out[i++] = static_cast<std::uint8_t>(std::clamp(128 + wave + noise, 0, 255));
      }
    }
  }
  return out;
}

std::string page_text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "BT /F1 9 Tf 40 " + std::to_string(800 - (i % 70) * 11) + " Td (Regel " + std::to_string(i) +
            " van een gewone tekstpagina zonder filter) Tj ET\n";
  }
  return text;
}

std::string flate(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  // `size` goes in as the room available and comes back as the length used, which the resize below
  // cuts to.
  if (compress2(out.data(), &size, data.data(), data.size(), 1) != Z_OK) throw std::runtime_error("zlib");
  out.resize(size);
  return to_string(out);
}

std::string jpeg(const Bytes& pixels, std::uint32_t width, std::uint32_t height, int components) {
  Pl_Buffer out("jpeg");
  const J_COLOR_SPACE space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  Pl_DCT dct("jpeg", &out, width, height, components, space);
  dct.write(pixels.data(), pixels.size());
  // Pl_DCT gathers its input and encodes only here; it throws unless it got width × height ×
  // components bytes.
  dct.finish();
  return to_string(buffer_bytes(out));
}

FixturePdf::FixturePdf(std::string version) : version_(std::move(version)) {
  pdf_.emptyPDF();
}

QPDFObjectHandle FixturePdf::add_page(const std::string& media_box) {
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /Resources << /XObject << >> /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> >> >>");
  if (!media_box.empty()) page.replaceKey("/MediaBox", QPDFObjectHandle::parse(media_box));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf_, std::string("q Q\n")));
  // Made indirect before it is added, so that the returned handle is the object in the page tree
  // and later edits through it reach the file.
  page = pdf_.makeIndirectObject(page);
  QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(page), false);
  return page;
}

QPDFObjectHandle FixturePdf::image(const ImageRecipe& recipe) {
  Bytes pixels = photo_pixels(recipe.width, recipe.height, recipe.components, recipe.seed);
  if (recipe.fill >= 0) std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(recipe.fill));
  // Keeps the length that the bit depth calls for: 64 × 64 RGB at 1 bit goes from 12288 bytes to
  // 1536. This assumes rows that fill whole bytes, and a JPEG needs 8 bits.
  if (recipe.bits != 8) pixels.resize(pixels.size() * recipe.bits / 8);
  std::string dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(recipe.width) + " /Height " +
                     std::to_string(recipe.height) + " /BitsPerComponent " + std::to_string(recipe.bits);
  if (!recipe.colour_space.empty()) dict += " /ColorSpace " + recipe.colour_space;
  std::string stored;
  switch (recipe.stored) {
    case Stored::flate:
      dict += " /Filter /FlateDecode";
      stored = flate(pixels);
      break;
    case Stored::none: stored = to_string(pixels); break;
    case Stored::dct:
      dict += " /Filter /DCTDecode";
      stored = jpeg(pixels, recipe.width, recipe.height, recipe.components);
      break;
  }
  return stream(dict + " " + recipe.extra + " >>", stored);
}

QPDFObjectHandle FixturePdf::stream(const std::string& dict, const std::string& stored) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf_);
  // Parsed with the document as context, so that references such as the one from icc_space()
  // resolve. A missing /Filter reads as null, which stores the data as unfiltered.
  QPDFObjectHandle d = QPDFObjectHandle::parse(&pdf_, dict);
  // The data first: replaceStreamData sets /Filter and /DecodeParms.
  s.replaceStreamData(stored, d.getKey("/Filter"), d.getKey("/DecodeParms"));
  for (const std::string& key : d.getKeys()) s.getDict().replaceKey(key, d.getKey(key));
  return s;
}

std::string FixturePdf::icc_space(int n) {
  QPDFObjectHandle profile = stream("<< /N " + std::to_string(n) + " >>", "profiel");
  return "[/ICCBased " + std::to_string(profile.getObjectID()) + " 0 R]";
}

void FixturePdf::show(QPDFObjectHandle page, QPDFObjectHandle image) {
  // The counter runs over the whole document, so no two calls share a name, even for one image on
  // several pages. Images take five heights in turn: the first lands at y = 180, the fifth at 20,
  // and the sixth covers the first if on the same page.
  const std::string name = "/Im" + std::to_string(++shown_);
  page.getKey("/Resources").getKey("/XObject").replaceKey(name, image);
  append_content(page, "q 200 0 0 150 20 " + std::to_string(20 + 160 * (shown_ % 5)) + " cm " + name + " Do Q\n");
}

void FixturePdf::append_content(QPDFObjectHandle page, const std::string& text) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  auto old = contents.getRawStreamData();
  // Raw data can be extended as text only because the stream has no filter; the null filter below
  // keeps it so for the next call.
  std::string all(reinterpret_cast<const char*>(old->getBuffer()), old->getSize());
  contents.replaceStreamData(all + text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

QPDFObjectHandle FixturePdf::object(const std::string& text) {
  return pdf_.makeIndirectObject(QPDFObjectHandle::parse(&pdf_, text));
}

Bytes FixturePdf::bytes() { return write(pdf_, version_, nullptr); }

// The pointer decides, not the text: an empty password still encrypts.
Bytes FixturePdf::encrypted_bytes(const char* user_password) { return write(pdf_, version_, user_password); }

}  // namespace folvane::test
