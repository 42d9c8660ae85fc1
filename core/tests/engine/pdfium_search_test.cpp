// Where pdf_init looks for PDFium, shown with a copy of the core in a folder
// of its own, so that the program folder holds no libpdfium.so. The copy is
// driven through its C boundary with a post function of this test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/engine_fixtures.h"

namespace folvane::test {
namespace {

namespace fs = std::filesystem;

struct Mailbox {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::int64_t, Bytes> replies;
};

Mailbox& mailbox() {
  static Mailbox* m = new Mailbox;
  return *m;
}

bool keep_reply(std::int64_t port, FolvanePostedBytes* message) {
  Bytes copy(message->data, message->data + message->length);
  message->release(nullptr, message->owner);
  {
    std::lock_guard<std::mutex> lock(mailbox().mu);
    mailbox().replies[port] = std::move(copy);
  }
  mailbox().cv.notify_all();
  return true;
}

// The copied core, loaded on its own.
class CoreCopy {
 public:
  explicit CoreCopy(const std::string& folder) {
    fs::create_directories(folder);
    const std::string path = folder + "/libfolvane_core.so";
    fs::copy_file(FOLVANE_CORE_LIBRARY, path, fs::copy_options::overwrite_existing);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    vec_new_ = reinterpret_cast<decltype(vec_new_)>(dlsym(handle_, "core_vec_new"));
    dispatch_ = reinterpret_cast<decltype(dispatch_)>(dlsym(handle_, "core_dispatch_async"));
    reinterpret_cast<decltype(&core_store_post_function)>(dlsym(handle_, "core_store_post_function"))(&keep_reply);
  }

  std::int64_t send(int id, const Bytes& args) {
    const std::int64_t port = next_port_++;
    const auto n = static_cast<std::int32_t>(args.size());
    std::uint8_t* v = vec_new_(n);
    std::copy(args.begin(), args.end(), v);
    dispatch_(id, port, v, n, n);
    return port;
  }
  Reply wait(std::int64_t port) {
    std::unique_lock<std::mutex> lock(mailbox().mu);
    mailbox().cv.wait(lock, [&] { return mailbox().replies.count(port) > 0; });
    Reply r;
    r.raw = mailbox().replies[port];
    r.action = r.raw.at(0);
    return r;
  }
  Reply call(int id, const Bytes& args) { return wait(send(id, args)); }

 private:
  void* handle_ = nullptr;
  decltype(&core_vec_new) vec_new_ = nullptr;
  decltype(&core_dispatch_async) dispatch_ = nullptr;
  std::int64_t next_port_ = 1;
};

std::string library_of(void* function) {
  Dl_info info{};
  dladdr(function, &info);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(PdfiumSearch, NamesEveryPlaceTriedAndWhatFailed) {
  if (void* system = dlopen("libpdfium.so", RTLD_LAZY | RTLD_LOCAL)) {
    dlclose(system);
    GTEST_SKIP() << "this machine has a libpdfium.so on the system's search path";
  }
  const std::string root = test_folder();
  CoreCopy copy(root + "/programma");
  // A given folder whose name needs escaping in the list.
  const std::string given = root + "/ge\"geven\\map";
  fs::create_directories(given);
  const std::string tried = "PDF-engine: PDFium niet gevonden (geprobeerd: [\"" + root + "/ge\\\"geven\\\\map/libpdfium.so\", \"" +
                            root + "/programma/libpdfium.so\"]): ";

  // Two calls at once share one failed start.
  const auto first = copy.send(kInit, CoreHarness::args(Opt<Str>(given)));
  const auto second = copy.send(kInit, CoreHarness::args(Opt<Str>(given)));
  const Reply a = copy.wait(first), b = copy.wait(second);
  ASSERT_EQ(a.action, 1);
  EXPECT_EQ(a.text().rfind(tried, 0), 0u) << a.text();
  EXPECT_NE(a.text().find("libpdfium.so: cannot open shared object file"), std::string::npos) << a.text();
  EXPECT_EQ(b.raw, a.raw);

  // A library that is not PDFium: the text names what it lacks.
  fs::copy_file(library_of(reinterpret_cast<void*>(&zlibVersion)), given + "/libpdfium.so");
  const Reply wrong = copy.call(kInit, CoreHarness::args(Opt<Str>(given)));
  ASSERT_EQ(wrong.action, 1);
  EXPECT_EQ(wrong.text().rfind(tried, 0), 0u) << wrong.text();
  EXPECT_NE(wrong.text().find(given + "/libpdfium.so: ontbrekende functies: FPDF_InitLibrary, FPDF_GetLastError"),
            std::string::npos)
      << wrong.text();

  // A failed start leaves the engine unstarted, and a later call can succeed.
  EXPECT_EQ(copy.call(kOpenBytes, CoreHarness::args(hello_pdf(), Opt<Str>{})).text(),
            "de PDF-engine is nog niet gestart");
  const Reply started = copy.call(kInit, CoreHarness::args(Opt<Str>(FOLVANE_DIST_DIR)));
  ASSERT_EQ(started.raw, (Bytes{0})) << started.text();
  const Reply opened = copy.call(kOpenBytes, CoreHarness::args(hello_pdf(), Opt<Str>{}));
  ASSERT_EQ(opened.action, 0) << opened.text();
  EXPECT_EQ(opened.value<PdfDocumentInfo>().pageCount, 1u);
}

TEST(PdfiumSearch, WithoutAFolderTheProgramFolderIsTried) {
  const Reply r = init();
  EXPECT_EQ(r.raw, (Bytes{0})) << "libpdfium.so beside libfolvane_core.so: " << r.text();
}

}  // namespace
}  // namespace folvane::test
