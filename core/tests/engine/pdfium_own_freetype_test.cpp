// PDFium carries its own FreeType under FreeType's names. With the system
// FreeType already in the process (the GUI toolkit loads it; this program
// links it through the core), every FreeType function PDFium calls through
// its symbol table must still be bound to PDFium's own copy: a call that
// lands in the system's library mixes the two copies' objects and corrupts
// the heap.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <variant>
#include <vector>

#include "pdfium/pdfium_loader.h"

namespace folvane::test {
namespace {

struct Binding {
  std::string symbol;
  std::string library;  // the file the bound address lies in
};

struct Loaded {
  ElfW(Addr) base = 0;
  const ElfW(Dyn)* dynamic = nullptr;
};

int find_pdfium(dl_phdr_info* info, size_t, void* out) {
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.size() < 12 || name.compare(name.size() - 12, 12, "libpdfium.so") != 0) return 0;
  auto* loaded = static_cast<Loaded*>(out);
  loaded->base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC) {
      loaded->dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
  }
  return 1;
}

// The loader rewrites the dynamic section's addresses to absolute ones on
// this platform; a value below the load address is still relative.
template <typename T>
const T* at(const Loaded& lib, ElfW(Addr) value) {
  return reinterpret_cast<const T*>(value < lib.base ? lib.base + value : value);
}

// Every FT_ symbol PDFium's relocations name, with the library its slot
// points into now.
std::vector<Binding> freetype_bindings() {
  Loaded lib;
  dl_iterate_phdr(&find_pdfium, &lib);
  if (!lib.dynamic) return {};
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  std::vector<std::pair<const ElfW(Rela)*, size_t>> tables;
  ElfW(Addr) plt = 0, rela = 0;
  size_t plt_size = 0, rela_size = 0;
  for (const ElfW(Dyn)* d = lib.dynamic; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB: symbols = at<ElfW(Sym)>(lib, d->d_un.d_ptr); break;
      case DT_STRTAB: names = at<char>(lib, d->d_un.d_ptr); break;
      case DT_JMPREL: plt = d->d_un.d_ptr; break;
      case DT_PLTRELSZ: plt_size = d->d_un.d_val; break;
      case DT_RELA: rela = d->d_un.d_ptr; break;
      case DT_RELASZ: rela_size = d->d_un.d_val; break;
      default: break;
    }
  }
  if (!symbols || !names) return {};
  if (plt) tables.emplace_back(at<ElfW(Rela)>(lib, plt), plt_size / sizeof(ElfW(Rela)));
  if (rela) tables.emplace_back(at<ElfW(Rela)>(lib, rela), rela_size / sizeof(ElfW(Rela)));
  std::vector<Binding> out;
  for (const auto& [table, count] : tables) {
    for (size_t i = 0; i < count; ++i) {
      const auto type = ELF64_R_TYPE(table[i].r_info);
      if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) continue;
      const std::string name = names + symbols[ELF64_R_SYM(table[i].r_info)].st_name;
      if (name.rfind("FT_", 0) != 0) continue;
      void* target = *reinterpret_cast<void* const*>(lib.base + table[i].r_offset);
      Dl_info info{};
      const bool known = dladdr(target, &info) != 0 && info.dli_fname;
      out.push_back({name, known ? info.dli_fname : "(onbekend)"});
    }
  }
  return out;
}

TEST(PdfiumOwnFreeType, ItsFreeTypeCallsStayInsideItWithTheSystemFreeTypeLoaded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's builds load PDFium without binding it to itself first";
#endif
  void* system = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(system, nullptr) << dlerror();
  const auto bound = pdfium::bind_pdfium(std::string(FOLVANE_DIST_DIR));
  ASSERT_TRUE(std::holds_alternative<const pdfium::Pdfium*>(bound)) << std::get<std::string>(bound);

  const std::vector<Binding> bindings = freetype_bindings();
  ASSERT_FALSE(bindings.empty()) << "no FreeType relocations found in the loaded libpdfium.so";
  for (const Binding& b : bindings) {
    const bool own = b.library.size() >= 12 && b.library.compare(b.library.size() - 12, 12, "libpdfium.so") == 0;
    EXPECT_TRUE(own) << b.symbol << " is bound to " << b.library;
  }
  dlclose(system);
}

}  // namespace
}  // namespace folvane::test
