// Reading and writing whole PDF files in memory with qpdf, for the passes
// that rewrite a saved file (signature removal, lock encryption).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "folvane/bridge/types.h"

namespace folvane::lock {

struct LoadFailure {
  bool needs_password = false;  // the file has a user password
  std::string text;             // the reader's message
};

// Loads the bytes with the empty user password, decrypting in memory. The
// bytes must outlive the returned document: it reads from them lazily.
// `strict`: a file whose cross-reference data is damaged is not read (no
// recovery by scanning the file).
std::variant<std::unique_ptr<QPDF>, LoadFailure> load_pdf(std::span<const std::uint8_t> bytes, bool strict = false);

// Writes the whole document into a new buffer of the given initial capacity,
// after `configure` has set the writer up. Streams keep their encoded data.
// Throws the writer's exceptions.
bridge::Bytes write_pdf(QPDF& pdf, std::size_t capacity, const std::function<void(QPDFWriter&)>& configure);

}  // namespace folvane::lock
