// The commands that reach the engine thread over its one channel, and the
// one-shot reply each carries.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/rendered_frame.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "lock/lock_registry.h"

namespace folvane::engine {

using bridge::Bytes;
using bridge::PdfDocumentInfo;
using bridge::PdfRendered;
using bridge::u32;
using bridge::Unit;

// The sending end of a one-shot reply channel: exactly one answer. When it
// is dropped unanswered the requester sees "geen antwoord van engine".
template <class T>
using Reply = std::promise<Result<T>>;

// A unit of work run on the engine thread with the document of a handle
// (null when the handle is not open). It answers over a reply it carries.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run(EngineDoc* doc, const Pdfium& api) noexcept = 0;
};

// Work that builds a new document from the current one of a handle; the
// engine puts the result under the same handle.
class ReplaceWork {
 public:
  virtual ~ReplaceWork() = default;
  virtual Result<std::unique_ptr<EngineDoc>> run(const Pdfium& api, EngineDoc& current) = 0;
};

struct OpenFile {
  std::string path;
  std::optional<std::string> password;
  Reply<PdfDocumentInfo> reply;
};

struct OpenBytes {
  Bytes bytes;
  std::optional<std::string> password;
  Reply<PdfDocumentInfo> reply;
};

struct RenderPage {
  u32 doc = 0;
  u32 page = 0;
  u32 width = 0;
  u32 height = 0;
  Reply<RenderedFrame> reply;
};

// Has no reply: its sender does not wait.
struct Close {
  u32 doc = 0;
};

struct Merge {
  std::vector<u32> docs;
  Reply<PdfDocumentInfo> reply;
};

// The job answers for itself; the loop sends nothing.
struct RunJob {
  u32 doc = 0;
  std::unique_ptr<Job> job;
};

struct ReplaceDocument {
  u32 doc = 0;
  std::unique_ptr<ReplaceWork> work;
  Reply<Unit> reply;
};

struct InspectLock {
  Bytes bytes;
  Reply<lock::LockProbe> reply;
};

// One field of an AddFormFields command: its page, its rectangle as
// fractions of the page as shown (origin top-left), and its kind: 0 a check
// box that is off, 1 one that is on, 2 a text field.
struct FieldRequest {
  u32 page = 0;
  float x = 0, y = 0, width = 0, height = 0;
  std::uint8_t kind = 0;
};

// New form fields, written as one incremental update; the result replaces
// the document under the same handle.
struct AddFormFields {
  u32 doc = 0;
  std::vector<FieldRequest> fields;
  Reply<Unit> reply;
};

using EngineCommand = std::variant<OpenFile, OpenBytes, RenderPage, Close, Merge, RunJob, ReplaceDocument, InspectLock,
                                   AddFormFields>;

}  // namespace folvane::engine
