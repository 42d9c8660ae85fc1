// Printing on a CUPS destination: one job whose application/pdf document is
// streamed to the scheduler sheet by sheet. The printable area is the
// destination's default media less its margins (no media known: A4, wholly
// printable) at its default resolution (none known: 300 dots per inch).
// Copies are printed as sheets of the job; no copies option is sent.
#pragma once

#include <cups/cups.h>

#include <memory>
#include <string>
#include <vector>

#include "print/cups_library.h"
#include "print/pdf_stream_device.h"

namespace folvane::print {

// The names of the destinations the scheduler offers, the default first;
// none when CUPS cannot be loaded.
std::vector<std::string> cups_destinations();

class CupsPrintDevice final : public PdfStreamDevice {
 public:
  // The destination named `name`, or null when the scheduler has none by
  // that name (any more) or CUPS cannot be loaded.
  static std::unique_ptr<CupsPrintDevice> open(const std::string& name);
  ~CupsPrintDevice() override;

  PrintCaps caps() override;
  bool start_doc(const std::string& title) override;
  bool end_doc() override;
  void abort_doc() override;

  // The id the scheduler gave the job; 0 before start_doc.
  int job_id() const { return job_id_; }

 private:
  CupsPrintDevice(const CupsLibrary& cups, cups_dest_t* dest, http_t* http, cups_dinfo_t* info);
  void read_media();

  const CupsLibrary& cups_;
  cups_dest_t* dest_;
  http_t* http_;
  cups_dinfo_t* info_;
  SheetGeometry geometry_;
  PrintCaps caps_;
  int job_id_ = 0;
  bool streaming_ = false;
};

}  // namespace folvane::print
