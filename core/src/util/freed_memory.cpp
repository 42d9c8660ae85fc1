/*
 * Hands free heap memory back through glibc's malloc_trim, with no spare room asked for.
 */
#include "util/freed_memory.h"

#include <malloc.h>

namespace folvane::util {

void return_freed_memory() noexcept { malloc_trim(0); }

}  // namespace folvane::util
