// CUPS, loaded the first time a print asks for the scheduler. With the
// network, Kerberos, TLS and service-discovery libraries it brings along it
// cost a large part of loading the core, and most sessions never print.
// Called through its C interface, which the library keeps stable.
#pragma once

#include <cups/cups.h>

namespace folvane::print {

struct CupsLibrary {
  decltype(&cupsGetDests2) get_dests;
  decltype(&cupsFreeDests) free_dests;
  decltype(&cupsGetDest) get_dest;
  decltype(&cupsCopyDest) copy_dest;
  decltype(&cupsGetOption) get_option;
  decltype(&cupsServer) server;
  decltype(&cupsEncryption) encryption;
  decltype(&ippPort) ipp_port;
  decltype(&httpSeparateURI) separate_uri;
  decltype(&httpConnect2) connect;
  decltype(&httpClose) close;
  decltype(&cupsConnectDest) connect_dest;
  decltype(&cupsCopyDestInfo) copy_dest_info;
  decltype(&cupsFreeDestInfo) free_dest_info;
  decltype(&cupsFindDestDefault) find_dest_default;
  decltype(&ippGetResolution) get_resolution;
  decltype(&cupsGetDestMediaDefault) get_dest_media_default;
  decltype(&cupsCreateDestJob) create_dest_job;
  decltype(&cupsStartDestDocument) start_dest_document;
  decltype(&cupsWriteRequestData) write_request_data;
  decltype(&cupsFinishDestDocument) finish_dest_document;
  decltype(&cupsCancelDestJob) cancel_dest_job;
};

// The library's functions; null when it cannot be loaded or lacks one of
// them. Loaded once, on the first call, from any thread.
const CupsLibrary* cups_library();

}  // namespace folvane::print
