// Loading the core brings in only what opening and reading documents use:
// the libraries of printing (CUPS, with its network, TLS and Kerberos
// libraries), of the certificate database (NSS) and of text recognition
// (Tesseract) are loaded when first used.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/core_harness.h"

namespace {

// The mapped files of this process whose name holds `part`.
std::vector<std::string> mapped(const std::string& part) {
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(part, slash) != std::string::npos) found.push_back(line.substr(slash));
  }
  return found;
}

TEST(CoreLoading, LeavesPrintingSigningAndRecognitionLibrariesUnloaded) {
  for (const char* library : {"libcups.so", "libnss3.so", "libtesseract.so"}) {
    ASSERT_TRUE(mapped(library).empty()) << library << " was loaded before the core";
  }
  folvane::test::CoreHarness::get();
  ASSERT_FALSE(mapped("libfolvane_core.so").empty());
  for (const char* library : {"libcups.so", "libnss3.so", "libtesseract.so"}) {
    const std::vector<std::string> loaded = mapped(library);
    EXPECT_TRUE(loaded.empty()) << library << " loaded with the core: " << loaded.front();
  }
}

}  // namespace
