/*
 * How many threads the library may run besides the caller's: one fewer than the cores
 * this process may run on (its affinity, as taskset or a container sets it), so none on
 * a single core.
 */
#ifndef QUARN_SPARE_CORES_H
#define QUARN_SPARE_CORES_H

class SpareCores {
  public:
    static unsigned Count();
};

#endif
