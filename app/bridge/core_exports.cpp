/*
 * Finds the core library, opens it and fills a table of function pointers from it. A path is
 * settled first, then a plain open and a file-type check sort out the common failures, and only
 * then does the dynamic loader run. Each failure leaves as a BridgeError of kind State, and a
 * table is returned only when every export was found.
 */
#include "bridge/core_exports.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "bridge/bridge_error.h"

namespace folvane::app {
namespace {

// F is deduced from the slot, so the symbol gets the type declared for that slot. The loader knows
// names only and cannot check the signature: name and slot must belong together.
template <class F>
void bind(void* handle, const char* name, F& slot, const QString& description) {
  void* p = dlsym(handle, name);
  if (!p) {
    throw BridgeError::state(QStringLiteral("Kernbibliotheek mist de functie %1 (%2)")
                                 .arg(QString::fromLatin1(name), description));
  }
  slot = reinterpret_cast<F>(p);
}

}  // namespace

QString coreLibraryPath() {
  const QString override = qEnvironmentVariable(kCoreDirVariable);
  // An empty variable counts as unset. With an override the path can be found before a
  // QCoreApplication exists; the program folder below needs one.
  if (!override.isEmpty()) {
    if (QDir::isRelativePath(override)) {
      throw BridgeError::state(QStringLiteral("%1 moet een absoluut pad naar een map zijn, niet \"%2\"")
                                   .arg(QString::fromLatin1(kCoreDirVariable), override));
    }
    return QDir(override).absoluteFilePath(QString::fromLatin1(kCoreFileName));
  }
  if (!QCoreApplication::instance()) {
    throw BridgeError::state(QStringLiteral("De programmamap is onbekend: er is nog geen QCoreApplication"));
  }
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromLatin1(kCoreFileName));
}

LoadedCore loadCoreLibrary(const QString& path) {
  LoadedCore core;
  core.description = QStringLiteral("geladen uit %1").arg(path);
  if (!qEnvironmentVariable(kCoreDirVariable).isEmpty()) {
    core.description += QStringLiteral(" (map uit %1)").arg(QString::fromLatin1(kCoreDirVariable));
  } else {
    core.description += QStringLiteral(" (programmamap)");
  }
  // dlopen looks up a name without a slash in its own search path, so a relative path is refused
  // before it gets that far.
  if (QDir::isRelativePath(path)) {
    throw BridgeError::state(QStringLiteral("Kernbibliotheek alleen via een absoluut pad: %1").arg(path));
  }
  // The loader words a file it cannot read in the system's language: the
  // cause is taken from a plain open first, with its number, so that it
  // reaches the user in Dutch.
  const QByteArray file = QFile::encodeName(path);
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file-type check below
  // then rejects it.
  const int probe = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) {
    // errno is saved first, because building the message may make calls that overwrite it.
    const int err = errno;
    if (err == ENOENT) throw BridgeError::state(QStringLiteral("Kernbibliotheek niet gevonden: %1").arg(path));
    throw BridgeError::state(QStringLiteral("Kernbibliotheek kon niet worden geladen: %1: %2 (os error %3)")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(err)))
                                 .arg(err));
  }
  struct stat st {};
  const bool regular = ::fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
  ::close(probe);
  if (!regular) {
    throw BridgeError::state(QStringLiteral("Kernbibliotheek kon niet worden geladen: %1: dit is geen gewoon bestand").arg(path));
  }
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
  // not a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    throw BridgeError::state(QStringLiteral("Kernbibliotheek kon niet worden geladen: %1 (%2)")
                                 .arg(QString::fromLocal8Bit(dlerror()), core.description));
  }
  CoreExports& e = core.exports;
  try {
    bind(handle, "core_dispatch_async", e.dispatch_async, core.description);
    bind(handle, "core_dispatch_sync", e.dispatch_sync, core.description);
    bind(handle, "core_content_hash", e.content_hash, core.description);
    bind(handle, "core_vec_new", e.vec_new, core.description);
    bind(handle, "core_vec_resize", e.vec_resize, core.description);
    bind(handle, "core_free_sync_result", e.free_sync_result, core.description);
    bind(handle, "core_init_post_api", e.init_post_api, core.description);
    bind(handle, "core_store_post_function", e.store_post_function, core.description);
    bind(handle, "core_create_shutdown_callback", e.create_shutdown_callback, core.description);
  } catch (...) {
    // Only this failure path closes the library. On success the handle is dropped without dlclose,
    // since the returned pointers are valid only while the library stays loaded.
    dlclose(handle);
    throw;
  }
  return core;
}

}  // namespace folvane::app
