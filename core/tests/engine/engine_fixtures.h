// Fixtures and bridge shorthands shared by the engine's tests.
#pragma once

#include <string>

#include "engine/pdf_builder.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test {

using bridge::Bytes;
using bridge::List;
using bridge::Opt;
using bridge::PdfDocumentInfo;
using bridge::PdfRendered;
using bridge::Str;
using bridge::u32;

// Bridge ids used here.
inline constexpr int kClose = 15, kInit = 25, kLockLevel = 28, kMerge = 29, kOpenBytes = 33, kOpenFile = 34,
                     kRender = 42, kSignatureState = 58;

// "Hello" in Helvetica 48 pt with its baseline at (72, 700) on a Letter page.
Bytes hello_pdf();
// A pure red square from (100, 100) to (300, 300) on a Letter page.
Bytes red_square_pdf();
// One unencrypted page with one signature field whose value carries
// /Reason (Goedgekeurd).
Bytes signed_pdf();
// `plain` encrypted with AES-256 (R6): user password `user` (may be empty),
// modifying and form filling allowed as given.
Bytes encrypted(const Bytes& plain, const std::string& user, bool allow_modify, bool allow_form_filling);

// A folder for this test's files, emptied when the test first asks for it.
std::string test_folder();
std::string write_file(const std::string& name, const Bytes& bytes);

// Calls through the bridge.
Reply init(Opt<Str> folder = std::nullopt);
Reply open_bytes(const Bytes& bytes, Opt<Str> password = std::nullopt);
Reply open_file(const Str& path, Opt<Str> password = std::nullopt);
Reply render(u32 doc, u32 page, u32 width, u32 height);
Reply merge(const List<u32>& docs);
void close(u32 doc);
// Opens bytes and expects success.
PdfDocumentInfo opened(const Bytes& bytes, Opt<Str> password = std::nullopt);
PdfRendered rendered(u32 doc, u32 page, u32 width, u32 height);

// One pixel of a render, as (r, g, b, a).
struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
Rgba pixel(const PdfRendered& image, u32 x, u32 y);
bool is_white(Rgba p);
bool is_dark(Rgba p);

}  // namespace folvane::test
