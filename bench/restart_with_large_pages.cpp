// A benchmark measures the program as it runs, and the program keeps its
// large buffers on huge pages (large_page_memory.h): before main, each
// benchmark starts itself once more the same way.
#include "large_page_memory.h"

namespace {

[[gnu::constructor]] void restart_before_main(int, char** argv, char**) {
  folvane::runner::restartWithLargePages(argv);
}

}  // namespace
