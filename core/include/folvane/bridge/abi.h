// The C boundary of libfolvane_core: the exported entry points and the plain
// structs that cross it. Shared by the core, the application and the tests.
#ifndef FOLVANE_BRIDGE_ABI_H
#define FOLVANE_BRIDGE_ABI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FOLVANE_CORE_BUILD)
#define FOLVANE_EXPORT __attribute__((visibility("default")))
#else
#define FOLVANE_EXPORT
#endif

// Result of a synchronous call: one reply frame in core memory. Exactly
// `len` bytes are allocated, so the length alone frees it. A result of
// length 0 owns nothing and carries a non-null placeholder address.
typedef struct CoreSyncResult {
  uint8_t* ptr;
  int32_t len;
} CoreSyncResult;

// Release function of a posted reply. The runtime calls it exactly once when
// it drops the bytes; `runtime_data` is ignored, `owner` is the record the
// message carried.
typedef void (*FolvaneReleaseFn)(void* runtime_data, void* owner);

// A reply handed to the user-interface runtime: an external byte array that
// points at the core's own buffer (not a copy). The struct itself is only
// valid during the post call; the bytes stay valid until `release` runs.
typedef struct FolvanePostedBytes {
  const uint8_t* data;
  int64_t length;
  FolvaneReleaseFn release;
  void* owner;
} FolvanePostedBytes;

// Posts one message to a reply port from any thread. Returns true when the
// runtime took the message (the bytes are then the runtime's to release).
typedef bool (*FolvanePostFn)(int64_t port, FolvanePostedBytes* message);

// The user-interface runtime's native interface, handed to
// core_init_post_api: a version and a table of named functions.
typedef struct FolvaneRuntimeApiEntry {
  const char* name;
  void* function;
} FolvaneRuntimeApiEntry;

typedef struct FolvaneRuntimeApi {
  int32_t major;
  int32_t minor;
  const FolvaneRuntimeApiEntry* entries;
  int32_t entry_count;
} FolvaneRuntimeApi;

#define FOLVANE_RUNTIME_API_MAJOR 2
#define FOLVANE_RUNTIME_POST_MESSAGE "post_message"
#define FOLVANE_RUNTIME_PRINT_DIALOG "print_dialog"
#define FOLVANE_RUNTIME_PRINT_PROGRESS "print_progress"

// The application's print dialog, called from a core worker thread, which
// waits for it. `req` is a PrintDialogRequest; on true `*ans` is a
// PrintDialogAnswer in a vector from core_vec_new of `*ans_len` bytes, which
// the core frees.
typedef bool (*FolvanePrintDialogFn)(const uint8_t* req, int32_t req_len, uint8_t** ans, int32_t* ans_len);

// Optional: told by the print run's worker thread, after the dialog and
// after each sheet, how many of `total` sheets are done; false stops the run
// (the job is cancelled and nothing of it stays, as after a cancelled
// dialog).
typedef bool (*FolvanePrintProgressFn)(uint32_t done, uint32_t total);

typedef void (*FolvaneShutdownFn)(void*);

FOLVANE_EXPORT void core_dispatch_async(int32_t id, int64_t port, uint8_t* ptr, int32_t vec_len, int32_t used_len);
FOLVANE_EXPORT CoreSyncResult core_dispatch_sync(int32_t id, uint8_t* ptr, int32_t vec_len, int32_t used_len);
FOLVANE_EXPORT int32_t core_content_hash(void);
FOLVANE_EXPORT uint8_t* core_vec_new(int32_t len);
FOLVANE_EXPORT uint8_t* core_vec_resize(uint8_t* ptr, int32_t old_len, int32_t new_len);
FOLVANE_EXPORT void core_vec_free(uint8_t* ptr, int32_t len);
FOLVANE_EXPORT void core_free_sync_result(CoreSyncResult result);
FOLVANE_EXPORT void core_free_posted_bytes(void* runtime_data, void* owner);
FOLVANE_EXPORT intptr_t core_init_post_api(void* runtime_api);
FOLVANE_EXPORT void core_store_post_function(FolvanePostFn post);
FOLVANE_EXPORT FolvaneShutdownFn core_create_shutdown_callback(void);
FOLVANE_EXPORT void core_deliver_callback_output(int32_t call_id, uint8_t* ptr, int32_t vec_len, int32_t used_len);

#ifdef __cplusplus
}
#endif

#endif
