#include "compress/compress_document.h"
#include "compress/qpdf_model.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "compress/document_guards.h"
#include "compress/duplicate_images.h"
#include "compress/memory_shortage.h"
#include "compress/object_stream_guard.h"
#include "compress/page_survey.h"
#include "compress/read_back.h"
#include "compress/recompress_images.h"
#include "compress/soft_masks.h"
#include "compress/write_document.h"
#include "engine/page_tree_check.h"
#include "util/freed_memory.h"

namespace folvane::compress {
namespace {

using bridge::Bytes;
using bridge::PdfCompressed;
using bridge::PdfCompressLevel;
using engine::EngineError;

constexpr const char* kFailed = "verkleinen mislukt: ";

std::optional<RecompressSettings> image_settings(PdfCompressLevel level) {
  switch (level) {
    case PdfCompressLevel::standard: return RecompressSettings{150, 75};
    case PdfCompressLevel::strong: return RecompressSettings{100, 60};
    case PdfCompressLevel::lossless: break;
  }
  return std::nullopt;
}

std::string reader_text(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return kOutOfMemory;
  if (const auto* q = dynamic_cast<const QPDFExc*>(&e)) {
    switch (q->getErrorCode()) {
      case qpdf_e_damaged_pdf: return "het bestand is geen PDF-document of is te zwaar beschadigd";
      case qpdf_e_pages: return "de paginastructuur van het document is ongeldig";
      case qpdf_e_unsupported: return "het document gebruikt een onderdeel dat niet wordt ondersteund";
      default: break;
    }
  }
  return "het document kan niet worden gelezen";
}

std::string writer_text(const std::exception& e) {
  if (is_memory_shortage(e)) return kOutOfMemory;
  return "het verkleinde document kan niet worden geschreven";
}

EngineError failed(std::string text) { return EngineError::pdf(kFailed + std::move(text)); }

void quiet(QPDF& pdf) {
  pdf.setSuppressWarnings(true);
  auto logger = QPDFLogger::create();
  logger->setInfo(logger->discard());
  logger->setWarn(logger->discard());
  logger->setError(logger->discard());
  pdf.setLogger(logger);
}

// Every stream read from the file may be Flate-compressed at the end.
ObjectIdSet stream_ids(QPDF& pdf) {
  ObjectIdSet ids;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (object.isStream()) ids.insert(object.getObjGen());
  }
  return ids;
}

// The image passes and the Flate step never fail the run: what they cannot
// do stays as it was.
template <class Pass>
void run_pass(Pass pass) {
  try {
    pass();
  } catch (const std::exception&) {
  }
}

// A reading of the input, quiet; an error for a file that cannot be read.
std::optional<EngineError> read_into(QPDF& pdf, const Bytes& input) {
  static const char kEmpty[] = "";
  quiet(pdf);
  try {
    const char* data = input.empty() ? kEmpty : reinterpret_cast<const char*>(input.data());
    pdf.processMemoryFile("invoer", data, input.size());
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password) return EngineError::pdf(kEncryptedRefusal);
    return failed(reader_text(e));
  } catch (const std::exception& e) {
    return failed(reader_text(e));
  }
  return std::nullopt;
}

// Reads the input, refuses what may not be compressed, runs the passes and
// writes the result: its bytes in a PdfCompressed, empty when not shorter
// than the input. The pages counted and the images replaced are handed back
// for the read back and the result.
//
// The passes run on a reading without its pages (they look at streams
// only); the write takes every other object from a second reading and lets
// go of each once written, so that neither reading is ever held whole.
CompressOutcome write_smaller(const Bytes& input, PdfCompressLevel level, std::size_t& pages,
                              std::uint32_t& replaced) {
  QPDF pdf;
  if (auto error = read_into(pdf, input)) return *error;

  ObjectIdSet compressible;
  PageSurvey survey;
  try {
    if (is_encrypted(pdf)) return EngineError::pdf(kEncryptedRefusal);
    if (has_oversized_object_stream(pdf)) {
      return failed("het document bevat een objectstroom die te groot is om te lezen");
    }
    survey = survey_and_drop_pages(pdf);
    if (is_signed(pdf)) return EngineError::pdf(kSignedRefusal);
    // The tree and the structure are checked in one walk, on a reading of
    // its own that lets go of each page; refused now rather than once the
    // whole file has been read and written.
    const auto found = engine::structure_findings(input, std::nullopt);
    if (!found || found->loops) return EngineError::pdf(engine::kUnreadableDocument);
    if (found->too_large) return failed(*found->too_large);
    compressible = stream_ids(pdf);
    pages = survey.pages;
  } catch (const std::exception& e) {
    return failed(reader_text(e));
  }

  run_pass([&] { drop_opaque_soft_masks(pdf); });
  if (const auto settings = image_settings(level)) {
    run_pass([&] { replaced = recompress_images(pdf, *settings, compressible, survey.largest_side); });
  }
  ReplacementMap merged;
  run_pass([&] { merged = duplicate_images(pdf); });

  QPDF fresh;
  if (auto error = read_into(fresh, input)) return *error;
  std::optional<Bytes> output;
  try {
    // The output is kept only when shorter than the input: the input's
    // length is its ceiling.
    output = write_document(WriteSources{pdf, fresh, merged, compressible}, input.size());
  } catch (const std::exception& e) {
    // A writer that stopped after qpdf could not read an object for want of
    // memory stopped for want of memory.
    if (warned_of_memory(pdf.getWarnings()) || warned_of_memory(fresh.getWarnings())) return failed(kOutOfMemory);
    return failed(writer_text(e));
  }

  // An object qpdf could not read for want of memory was read as null.
  if (warned_of_memory(pdf.getWarnings()) || warned_of_memory(fresh.getWarnings())) return failed(kOutOfMemory);
  return PdfCompressed{output ? std::move(*output) : Bytes{}, 0, 0, replaced};
}

}  // namespace

CompressOutcome compress_document(Bytes input, PdfCompressLevel level) {
  std::size_t pages = 0;
  std::uint32_t replaced = 0;
  CompressOutcome written = write_smaller(input, level, pages, replaced);
  // The document read for the write is gone: its memory serves the read
  // back instead of adding to it.
  util::return_freed_memory();
  if (std::holds_alternative<EngineError>(written)) return written;
  const std::uint64_t original_size = input.size();
  Bytes& output = std::get<PdfCompressed>(written).bytes;
  if (output.empty()) return PdfCompressed{std::move(input), original_size, original_size, 0};
  bool clean = false;
  try {
    clean = reads_back_cleanly(output, pages);
  } catch (const std::bad_alloc&) {
    return failed(kOutOfMemory);
  }
  util::return_freed_memory();
  if (!clean) return failed(kUncleanOutput);
  const std::uint64_t new_size = output.size();
  return PdfCompressed{std::move(output), original_size, new_size, replaced};
}

}  // namespace folvane::compress
