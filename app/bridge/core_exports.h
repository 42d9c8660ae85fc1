// The nine exports of libfolvane_core that the application binds, and where
// the library is loaded from.
#pragma once

#include <QString>

#include "folvane/bridge/abi.h"

namespace folvane::app {

struct CoreExports {
  decltype(&core_dispatch_async) dispatch_async = nullptr;
  decltype(&core_dispatch_sync) dispatch_sync = nullptr;
  decltype(&core_content_hash) content_hash = nullptr;
  decltype(&core_vec_new) vec_new = nullptr;
  decltype(&core_vec_resize) vec_resize = nullptr;
  decltype(&core_free_sync_result) free_sync_result = nullptr;
  decltype(&core_init_post_api) init_post_api = nullptr;
  decltype(&core_store_post_function) store_post_function = nullptr;
  decltype(&core_create_shutdown_callback) create_shutdown_callback = nullptr;
};

// The development override: a folder that holds libfolvane_core.so.
inline constexpr char kCoreDirVariable[] = "FOLVANE_CORE_DIR";
inline constexpr char kCoreFileName[] = "libfolvane_core.so";

// The absolute path of the core library: in the folder named by
// FOLVANE_CORE_DIR when it is set (it must be absolute), else in the folder
// of the running program. Never relative to the working directory, so a
// library planted there cannot run inside the program. Throws BridgeError.
QString coreLibraryPath();

// A loaded core library: its exports and how it was found.
struct LoadedCore {
  CoreExports exports;
  QString description;  // "geladen uit <path>" and where the folder came from
};

// Opens the library at `path` (absolute) and binds the nine exports. The
// library stays loaded for the life of the process. Throws BridgeError with
// the load description when the file cannot be opened or an export is
// missing.
LoadedCore loadCoreLibrary(const QString& path);

}  // namespace folvane::app
