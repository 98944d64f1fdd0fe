#include "base/spare_cores.h"

#include <sched.h>

unsigned SpareCores::Count() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return count > 1 ? static_cast<unsigned>(count - 1) : 0;
}
