/*
 * Turns plain calls into engine commands. The request functions pass a builder that places the
 * reply end in its command, and return the Result that comes back; close_document sends without a
 * reply.
 */
#include "engine/engine_requests.h"

#include "meta/metadata_snapshots.h"

namespace folvane::engine {

Result<PdfDocumentInfo> request_open_file(std::string path, std::optional<std::string> password) {
  // The builder moves the captured arguments out, so it can make its command only once.
  return request<PdfDocumentInfo>([&](Reply<PdfDocumentInfo> reply) {
    return EngineCommand(OpenFile{std::move(path), std::move(password), std::move(reply)});
  });
}

Result<PdfDocumentInfo> request_open_bytes(Bytes bytes, std::optional<std::string> password) {
  return request<PdfDocumentInfo>([&](Reply<PdfDocumentInfo> reply) {
    return EngineCommand(OpenBytes{std::move(bytes), std::move(password), std::move(reply)});
  });
}

Result<RenderedFrame> request_render(u32 doc, u32 page, u32 width, u32 height) {
  return request<RenderedFrame>([&](Reply<RenderedFrame> reply) {
    return EngineCommand(RenderPage{doc, page, width, height, std::move(reply)});
  });
}

Result<PdfDocumentInfo> request_merge(std::vector<u32> docs) {
  return request<PdfDocumentInfo>(
      [&](Reply<PdfDocumentInfo> reply) { return EngineCommand(Merge{std::move(docs), std::move(reply)}); });
}

Result<lock::LockProbe> request_inspect_lock(Bytes bytes) {
  return request<lock::LockProbe>(
      [&](Reply<lock::LockProbe> reply) { return EngineCommand(InspectLock{std::move(bytes), std::move(reply)}); });
}

void close_document(u32 doc) {
  // send_command gives a value only when the engine refuses the command. No Close will run then,
  // so the snapshot is dropped here.
  if (send_command(EngineCommand(Close{doc}))) meta::forget_snapshot(doc);
}

}  // namespace folvane::engine
