/*
 * Lists the print queues and sends a PDF to one of them as a CUPS job. open looks up the queue,
 * copies it, connects and reads the default paper and resolution; start_doc then creates the job
 * and ties a PDF writer to the connection, and end_doc closes both. job_id_ and streaming_ record
 * how far a job has come, and abort_doc uses them to decide what to undo.
 */
#include "print/cups_print_device.h"

#include <cmath>
#include <cstring>

namespace folvane::print {
namespace {

constexpr int kConnectTimeoutMs = 30000;
constexpr int kDefaultDpi = 300;
// A4 in hundredths of a millimetre.
constexpr int kA4Width = 21000;
constexpr int kA4Length = 29700;

double hundredths_to_points(int v) { return v / 2540.0 * 72.0; }
int hundredths_to_pixels(int v, int dpi) { return static_cast<int>(std::lround(v / 2540.0 * dpi)); }

// A connection of its own to the scheduler that holds the queue. A queue of
// our scheduler (its address names this host) is reached where the
// scheduler listens, which may be a local socket; a destination found on
// the network through its own address.
http_t* connect_to(const CupsLibrary& cups, cups_dest_t* dest) {
  const char* uri = cups.get_option("printer-uri-supported", dest->num_options, dest->options);
  // Without an address among its options the queue is taken to be on our own scheduler.
  bool local = uri == nullptr;
  if (uri != nullptr) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    // The status is tested before host is read. A host that starts with a slash is a socket path,
    // so it counts as local.
    local = cups.separate_uri(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                            &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK &&
            (std::strcmp(host, "localhost") == 0 || host[0] == '/');
  }
  if (local) {
    return cups.connect(cups.server(), cups.ipp_port(), nullptr, AF_UNSPEC, cups.encryption(), 1, kConnectTimeoutMs,
                        nullptr);
  }
  return cups.connect_dest(dest, CUPS_DEST_FLAGS_NONE, kConnectTimeoutMs, nullptr, nullptr, 0, nullptr, nullptr);
}

}  // namespace

std::vector<std::string> cups_destinations() {
  const CupsLibrary* cups = cups_library();
  if (cups == nullptr) return {};
  cups_dest_t* dests = nullptr;
  const int count = cups->get_dests(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Named instances are saved option sets of a queue, so skipping them lists each queue by its
    // plain name.
    if (dests[i].instance != nullptr || dests[i].name == nullptr) continue;
    if (dests[i].is_default) {
      // The default queue goes to the front, so callers find it as the first name.
      names.insert(names.begin(), dests[i].name);
    } else {
      names.emplace_back(dests[i].name);
    }
  }
  cups->free_dests(count, dests);
  return names;
}

std::unique_ptr<CupsPrintDevice> CupsPrintDevice::open(const std::string& name) {
  const CupsLibrary* cups = cups_library();
  if (cups == nullptr) return nullptr;
  cups_dest_t* dests = nullptr;
  const int count = cups->get_dests(CUPS_HTTP_DEFAULT, &dests);
  cups_dest_t* found = cups->get_dest(name.c_str(), nullptr, count, dests);
  cups_dest_t* dest = nullptr;
  // The copy outlives the list freed on the next line. Added to an empty array, it makes a count
  // of 1; any other count is taken as failure.
  if (found != nullptr && cups->copy_dest(found, 0, &dest) != 1) dest = nullptr;
  cups->free_dests(count, dests);
  if (dest == nullptr) return nullptr;
  http_t* http = connect_to(*cups, dest);
  cups_dinfo_t* info = http != nullptr ? cups->copy_dest_info(http, dest) : nullptr;
  // Nothing owns the connection and the copy yet, so they are released by hand here. Past this
  // point the device owns all three handles.
  if (info == nullptr) {
    if (http != nullptr) cups->close(http);
    cups->free_dests(1, dest);
    return nullptr;
  }
  return std::unique_ptr<CupsPrintDevice>(new CupsPrintDevice(*cups, dest, http, info));
}

CupsPrintDevice::CupsPrintDevice(const CupsLibrary& cups, cups_dest_t* dest, http_t* http, cups_dinfo_t* info)
    : cups_(cups), dest_(dest), http_(http), info_(info) {
  read_media();
}

CupsPrintDevice::~CupsPrintDevice() {
  // Must come first: cancelling needs dest_, and it may close http_ and set it to null, which is
  // why http_ is tested below.
  abort_doc();
  cups_.free_dest_info(info_);
  if (http_ != nullptr) cups_.close(http_);
  cups_.free_dests(1, dest_);
}

void CupsPrintDevice::read_media() {
  int dpi_x = kDefaultDpi;
  int dpi_y = kDefaultDpi;
  if (ipp_attribute_t* res = cups_.find_dest_default(http_, dest_, info_, "printer-resolution")) {
    ipp_res_t units = IPP_RES_PER_INCH;
    int y = 0;
    const int x = cups_.get_resolution(res, 0, &y, &units);
    // A resolution per centimetre is scaled to inches: 118 becomes 299.72 and rounds to 300. When
    // either value is not positive, both defaults stay.
    const double per_inch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
    if (x > 0 && y > 0) {
      dpi_x = static_cast<int>(std::lround(x * per_inch));
      dpi_y = static_cast<int>(std::lround(y * per_inch));
    }
  }
  cups_size_t size{};
  if (cups_.get_dest_media_default(http_, dest_, info_, 0, &size) != 1 || size.width <= 0 || size.length <= 0) {
    size = cups_size_t{};
    size.width = kA4Width;
    size.length = kA4Length;
  }
  geometry_.width_pt = hundredths_to_points(size.width);
  geometry_.height_pt = hundredths_to_points(size.length);
  geometry_.area_left_pt = hundredths_to_points(size.left);
  geometry_.area_top_pt = hundredths_to_points(size.top);
  geometry_.pt_per_px_x = 72.0 / dpi_x;
  geometry_.pt_per_px_y = 72.0 / dpi_y;
  // The pixel size covers only the area inside the margins. A4 without margins at 300 dpi gives
  // 2480 by 3508.
  caps_ = PrintCaps{hundredths_to_pixels(size.width - size.left - size.right, dpi_x),
                    hundredths_to_pixels(size.length - size.top - size.bottom, dpi_y), dpi_x, dpi_y};
}

PrintCaps CupsPrintDevice::caps() { return caps_; }

bool CupsPrintDevice::start_doc(const std::string& title) {
  // One job at a time. After an abort in mid-stream http_ is null, and this device starts no
  // further document.
  if (job_id_ != 0 || http_ == nullptr) return false;
  int job = 0;
  if (cups_.create_dest_job(http_, dest_, info_, &job, title.c_str(), 0, nullptr) != IPP_STATUS_OK || job <= 0) {
    return false;
  }
  // Stored before the document is opened, so that abort_doc can cancel the job if a later step
  // fails.
  job_id_ = job;
  if (cups_.start_dest_document(http_, dest_, info_, job_id_, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
      HTTP_STATUS_CONTINUE) {
    abort_doc();
    return false;
  }
  // Set before the writer starts, because from here the request is open and an abort has to close
  // the connection.
  streaming_ = true;
  http_t* http = http_;
  const auto write = cups_.write_request_data;
  if (!begin_writer(geometry_, [http, write](const std::uint8_t* data, std::size_t size) {
        return write(http, reinterpret_cast<const char*>(data), size) == HTTP_STATUS_CONTINUE;
      }, title)) {
    abort_doc();
    return false;
  }
  return true;
}

bool CupsPrintDevice::end_doc() {
  if (job_id_ == 0 || !streaming_) return false;
  if (!finish_writer()) return false;
  // The job number is cleared only after the scheduler accepts the document. If it refuses,
  // abort_doc or the destructor still cancels the job.
  streaming_ = false;
  if (cups_.finish_dest_document(http_, dest_, info_) != IPP_STATUS_OK) return false;
  job_id_ = 0;
  return true;
}

void CupsPrintDevice::abort_doc() {
  drop_writer();
  // With no job there is nothing to cancel, so repeated calls and the one from the destructor do
  // no harm.
  if (job_id_ == 0) return;
  // The job is cancelled over a connection of its own: the job's own may be
  // in the middle of sending the document.
  if (http_t* cancel = connect_to(cups_, dest_)) {
    cups_.cancel_dest_job(cancel, dest_, job_id_);
    cups_.close(cancel);
  }
  if (streaming_) {
    // The interrupted document request cannot be used again.
    cups_.close(http_);
    http_ = nullptr;
    streaming_ = false;
  }
  job_id_ = 0;
}

}  // namespace folvane::print
