#include "platform/kernel/Crt.h"

namespace crt {
namespace {
// Each thread has its own state, as the C runtime keeps it; a thread starts from 1.
thread_local unsigned int t_state = 1;
} // namespace

void srand(unsigned int seed) {
    t_state = seed;
}

int rand() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7fffu);
}

} // namespace crt
