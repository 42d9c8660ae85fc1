/*
 * Runs each save as a closure given to with_document, which supplies the open document and PDFium.
 * The output is built whole in memory before a path is touched, so a failed build leaves the
 * target file as it was. The two path jobs share one helper and differ only in their level source.
 */
#include "save/save_jobs.h"

#include "engine/engine_requests.h"
#include "files/atomic_write.h"
#include "lock/lock_registry.h"
#include "save/save_document.h"

namespace folvane::save {
namespace {

using LevelSource = std::function<bridge::PdfLock()>;

engine::Result<bridge::Unit> save_and_write(bridge::u32 doc, std::string path, LevelSource level) {
  return engine::with_document(doc, [doc, path = std::move(path), level = std::move(level)](
                                        engine::EngineDoc& d, const pdfium::Pdfium& api) -> engine::Result<bridge::Unit> {
    auto bytes = saved_bytes(api, d, doc, level);
    if (!bytes) return bytes.error();
    if (auto error = files::atomic_write(path, bytes.value())) return *error;
    return bridge::Unit{};
  });
}

}  // namespace

engine::Result<bridge::Bytes> save_bytes_job(bridge::u32 doc, bridge::PdfLock level) {
  return engine::with_document(doc, [doc, level](engine::EngineDoc& d, const pdfium::Pdfium& api) {
    return saved_bytes(api, d, doc, [level] { return level; });
  });
}

engine::Result<bridge::Unit> save_to_path_job(bridge::u32 doc, std::string path) {
  // Captures the handle, not a level: the lookup waits until saved_bytes reaches the lock pass.
  return save_and_write(doc, std::move(path), [doc] { return lock::lock_level(doc); });
}

engine::Result<bridge::Unit> save_locked_job(bridge::u32 doc, std::string path, bridge::PdfLock level) {
  return save_and_write(doc, std::move(path), [level] { return level; });
}

}  // namespace folvane::save
