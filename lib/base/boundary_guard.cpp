#include "base/boundary_guard.h"

#include <syslog.h>

void BoundaryGuard::Report(const char* where, const char* what) noexcept {
    syslog(LOG_ERR, "libquarn: %s stopped by an exception: %s", where != nullptr ? where : "?",
           what != nullptr ? what : "?");
}
