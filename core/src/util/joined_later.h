// Threads whose last work nobody waits for, such as freeing a large reading
// once its answers are handed over: each is joined when the next one is
// handed over (long done by then) or at exit.
#pragma once

#include <thread>

namespace folvane::util {

void join_later(std::thread thread);

}  // namespace folvane::util
