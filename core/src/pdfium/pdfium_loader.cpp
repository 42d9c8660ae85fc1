#include "pdfium/pdfium_loader.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "folvane/bridge/utf8.h"

namespace folvane::pdfium {
namespace {

std::atomic<const Pdfium*> g_bound{nullptr};
std::mutex g_bind_mu;

std::string join_path(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// PDFium carries its own FreeType and exports its functions under FreeType's
// names; its calls to them go through the symbol table. A plain local load
// binds those calls to the system FreeType whenever that is already loaded
// (the GUI toolkit loads it), so PDFium's fonts end up half in one FreeType
// and half in the other, which corrupts the heap and crashes the toolkit's
// text drawing later. The library is loaded so that it binds to its own
// symbols first. The address sanitizer's runtime refuses that flag; its
// builds carry no GUI and keep the plain load.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPdfiumOpenFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kPdfiumOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

std::string last_dl_error() {
  const char* e = dlerror();
  return e ? std::string(e) : std::string("onbekende fout");
}

// Opens one library and resolves every function; on failure the handle is
// closed again and the reason returned.
std::variant<std::unique_ptr<Pdfium>, std::string> try_bind(const std::string& path) {
  dlerror();
  void* handle = dlopen(path.c_str(), kPdfiumOpenFlags);
  if (!handle) return last_dl_error();
  auto api = std::make_unique<Pdfium>();
  std::string missing;
  const auto resolve = [&](auto& member, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
      if (!missing.empty()) missing += ", ";
      missing += name;
      return;
    }
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(symbol);
  };
#define FOLVANE_PDFIUM_RESOLVE(NAME, RET, PARAMS) resolve(api->NAME, #NAME);
  FOLVANE_PDFIUM_FUNCTIONS(FOLVANE_PDFIUM_RESOLVE)
#undef FOLVANE_PDFIUM_RESOLVE
  if (!missing.empty()) {
    dlclose(handle);
    return path + ": ontbrekende functies: " + missing;
  }
  // The library stays loaded for the life of the process.
  return api;
}

}  // namespace

std::mutex& pdfium_mutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

std::string program_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&program_folder), &info) == 0 || !info.dli_fname) return {};
  const std::string self = info.dli_fname;
  const auto slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : self.substr(0, slash);
}

std::vector<std::string> candidate_paths(const std::optional<std::string>& folder) {
  std::vector<std::string> out;
  if (folder) out.push_back(join_path(*folder, kPdfiumFileName));
  const std::string own = program_folder();
  if (!own.empty()) out.push_back(join_path(own, kPdfiumFileName));
  return out;
}

std::string quoted_path_list(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    for (char c : bridge::to_valid_utf8(paths[i])) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

const Pdfium* bound_pdfium() { return g_bound.load(std::memory_order_acquire); }

std::variant<const Pdfium*, std::string> bind_pdfium(const std::optional<std::string>& folder) {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  if (const Pdfium* api = bound_pdfium()) return api;
  const std::vector<std::string> candidates = candidate_paths(folder);
  std::vector<std::string> attempts = candidates;
  attempts.push_back(kPdfiumFileName);  // the system's search; not listed as tried
  std::string reasons;
  for (const std::string& path : attempts) {
    auto bound = try_bind(path);
    if (auto* api = std::get_if<std::unique_ptr<Pdfium>>(&bound)) {
      const Pdfium* installed = api->release();  // lives as long as the process
      {
        std::lock_guard<std::mutex> pdfium_lock(pdfium_mutex());
        installed->FPDF_InitLibrary();
      }
      g_bound.store(installed, std::memory_order_release);
      return installed;
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += std::get<std::string>(bound);
  }
  return "PDFium niet gevonden (geprobeerd: " + quoted_path_list(candidates) + "): " + reasons;
}

}  // namespace folvane::pdfium
