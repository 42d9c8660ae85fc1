/*
 * Opens the CUPS library at run time and fills one table of function pointers that callers share.
 * The first call to cups_library runs load, and its result, table or null, is kept for later
 * calls.
 */
#include "print/cups_library.h"

#include <dlfcn.h>

#include "util/library_symbol.h"

namespace folvane::print {
namespace {

using util::bind_symbol;

// The name Debian's libcups2 installs.
constexpr const char* kLibraryName = "libcups.so.2";

const CupsLibrary* load() {
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW makes unresolved dependencies fail here, where null can be returned, rather than at a
  // later call.
  if (library == nullptr) return nullptr;
  static CupsLibrary api;
  // The chain stops at the first symbol that fails to bind and can leave the table half filled.
  // Its address is therefore given out only when every entry is bound.
  const bool complete =
      bind_symbol(library, "cupsGetDests2", api.get_dests) && bind_symbol(library, "cupsFreeDests", api.free_dests) &&
      bind_symbol(library, "cupsGetDest", api.get_dest) && bind_symbol(library, "cupsCopyDest", api.copy_dest) &&
      bind_symbol(library, "cupsGetOption", api.get_option) && bind_symbol(library, "cupsServer", api.server) &&
      bind_symbol(library, "cupsEncryption", api.encryption) && bind_symbol(library, "ippPort", api.ipp_port) &&
      bind_symbol(library, "httpSeparateURI", api.separate_uri) && bind_symbol(library, "httpConnect2", api.connect) &&
      bind_symbol(library, "httpClose", api.close) && bind_symbol(library, "cupsConnectDest", api.connect_dest) &&
      bind_symbol(library, "cupsCopyDestInfo", api.copy_dest_info) && bind_symbol(library, "cupsFreeDestInfo", api.free_dest_info) &&
      bind_symbol(library, "cupsFindDestDefault", api.find_dest_default) &&
      bind_symbol(library, "ippGetResolution", api.get_resolution) &&
      bind_symbol(library, "cupsGetDestMediaDefault", api.get_dest_media_default) &&
      bind_symbol(library, "cupsCreateDestJob", api.create_dest_job) &&
      bind_symbol(library, "cupsStartDestDocument", api.start_dest_document) &&
      bind_symbol(library, "cupsWriteRequestData", api.write_request_data) &&
      bind_symbol(library, "cupsFinishDestDocument", api.finish_dest_document) &&
      bind_symbol(library, "cupsCancelDestJob", api.cancel_dest_job);
  // The library stays loaded for the life of the process either way.
  return complete ? &api : nullptr;
}

}  // namespace

const CupsLibrary* cups_library() {
  // Initialisation of a local static runs once even when threads race for it. A null result is
  // kept too, so a failed load is not tried again in this process.
  static const CupsLibrary* const library = load();
  return library;
}

}  // namespace folvane::print
