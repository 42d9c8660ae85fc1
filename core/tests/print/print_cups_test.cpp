// Printing on a CUPS queue of a private scheduler started by the test: the
// document the scheduler spools, and a job cancelled when the run fails.
#include <cups/cups.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/tool_run.h"
#include "print/cups_print_device.h"
#include "print/pdf_print.h"
#include "print/print_bridge.h"
#include "print/print_fixtures.h"
#include "print/private_cupsd.h"

namespace folvane::test {
namespace {

std::vector<std::string> spooled_documents(const std::string& spool) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(spool.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      // Matches names such as d00001-001: a "d", five characters for the job and "-001" for its
      // first document, 1 + 5 + 4 = 10. Other files in the spool are passed over.
      if (name.size() == 10 && name[0] == 'd' && name.substr(6) == "-001") out.push_back(spool + "/" + name);
    }
    ::closedir(d);
  }
  return out;
}

class PrintCups : public ::testing::Test {
 protected:
  // Runs before each test, so each has its own scheduler with one queue "q". A skip or a failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    if (!cupsd_installed()) GTEST_SKIP() << "cupsd is not installed";
    cupsd_ = std::make_unique<PrivateCupsd>(scratch_path("cupsd"));
    ASSERT_TRUE(cupsd_->running()) << cupsd_->error_log();
    ASSERT_TRUE(cupsd_->add_queue("q")) << cupsd_->error_log();
  }
  std::unique_ptr<PrivateCupsd> cupsd_;
};

TEST_F(PrintCups, CopiesAreSheetsOfOneSpooledPdf) {
  bind_print_dialog();
  const bridge::u32 doc = open_through_bridge(sized_pages_pdf({{300, 200}, {612, 792}, {612, 792}}));
  bridge::PrintDialogAnswer answer;
  answer.outcome = 2;
  // Pages 1 to 2 of the three, twice: the spooled PDF must have 2 * 2 = 4 pages.
  answer.pageNums = true;
  answer.from = 1;
  answer.to = 2;
  answer.copies = 2;
  answer.target = "q";
  scripted_dialog().answer = answer;

  const Reply r = print_through_bridge(doc, "Offerte");
  ASSERT_EQ(r.action, 0) << r.text() << cupsd_->error_log();
  EXPECT_EQ(r.raw, (bridge::Bytes{0, 1, 4, 0, 0, 0}));
  ASSERT_TRUE(scripted_dialog().asked);
  // Only the private scheduler's queue may be offered; a second name would mean that another
  // scheduler was asked.
  EXPECT_EQ(scripted_dialog().asked->printers, std::vector<std::string>{"q"});

  const std::vector<std::string> spooled = spooled_documents(cupsd_->spool());
  // One spooled file shows that the copies were not sent as separate jobs.
  ASSERT_EQ(spooled.size(), 1u) << cupsd_->error_log();
  EXPECT_EQ(run_tool("qpdf --check '" + spooled[0] + "'").status, 0);
  EXPECT_EQ(pdfinfo_field(run_tool("pdfinfo '" + spooled[0] + "'").output, "Pages"), "4");
}

// Fails the first page on a real CUPS device.
class FailingPagePort final : public print::PrintPort {
 public:
  explicit FailingPagePort(std::unique_ptr<print::CupsPrintDevice> device) : device_(std::move(device)) {}
  print::DialogResult dialog(print::u32, const std::string&) override {
    print::DialogResult r;
    r.outcome = print::DialogResult::Outcome::print;
    r.device = device_ != nullptr;
    return r;
  }
  // Destroys the device, so the calls that forward to it are valid only before this.
  void release() override { device_.reset(); }
  print::PrintCaps caps() override { return device_->caps(); }
  bool start_doc(const std::string& title) override {
    const bool ok = device_->start_doc(title);
    // Kept outside the device, so the test can still look the job up once the device has been
    // released.
    job = device_->job_id();
    return ok;
  }
  bool start_page() override { return device_->start_page(); }
  bool draw(int x, int y, int w, int h, const std::uint8_t* p, int iw, int ih) override {
    return device_->draw(x, y, w, h, p, iw, ih);
  }
  bool end_page() override {
    // The real page is finished first and its result ignored; the false that follows makes the run
    // fail while the scheduler already holds a job.
    device_->end_page();
    return false;
  }
  bool end_doc() override { return device_->end_doc(); }
  void abort_doc() override { device_->abort_doc(); }
  int job = 0;

 private:
  std::unique_ptr<print::CupsPrintDevice> device_;
};

ipp_jstate_t job_state(int job) {
  cups_job_t* jobs = nullptr;
  // Asks for the jobs of all users and in all states: a list of active jobs alone would leave out
  // a cancelled one.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "q", 0, CUPS_WHICHJOBS_ALL);
  // Zero is no IPP job state, so a job that isn't listed can't pass for a cancelled one.
  ipp_jstate_t state = static_cast<ipp_jstate_t>(0);
  for (int i = 0; i < n; ++i) {
    if (jobs[i].id == job) state = jobs[i].state;
  }
  cupsFreeJobs(n, jobs);
  return state;
}

TEST_F(PrintCups, AFailureAfterTheJobStartedCancelsIt) {
  const bridge::u32 doc = open_for_print(sized_pages_pdf({{300, 200}, {300, 200}}));
  auto device = print::CupsPrintDevice::open("q");
  ASSERT_TRUE(device);
  // Read before the device moves into the port, which leaves this pointer empty.
  const print::PrintCaps caps = device->caps();
  // No media known for a raw queue: A4, wholly printable, at 300 dpi.
  EXPECT_EQ(caps.width, 2480);
  // A4 is 210 by 297 mm: 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 = 3507.9, rounded to 2480
  // and 3508.
  EXPECT_EQ(caps.height, 3508);
  EXPECT_EQ(caps.dpi_x, 300);
  FailingPagePort port(std::move(device));
  auto r = print::pdf_print(doc, "Mislukt", port);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF-engine: printer heeft de pagina geweigerd");
  // Proves that a job was really created, without which its state below would say nothing.
  ASSERT_GT(port.job, 0);
  EXPECT_EQ(job_state(port.job), IPP_JSTATE_CANCELED) << cupsd_->error_log();
}

// The scheduler is running and has a queue, so it is the unknown name alone that makes opening
// fail.
TEST_F(PrintCups, AQueueThatIsGoneOpensNoDevice) { EXPECT_FALSE(print::CupsPrintDevice::open("verdwenen")); }

}  // namespace
}  // namespace folvane::test
