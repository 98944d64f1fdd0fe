/*
 * Keeps exceptions on this side of the library's C boundary. The program calls the service
 * table from C, and SQLite calls the row callbacks from C: an exception unwinding through
 * either would end the process. Run catches everything its body throws, logs it and
 * gives the caller's documented failure result instead.
 */
#ifndef QUARN_BOUNDARY_GUARD_H
#define QUARN_BOUNDARY_GUARD_H

#include <exception>

class BoundaryGuard {
  public:
    // body's result, or failure when body throws. where names the operation in the log.
    template <class Result, class Body>
    static Result Run(const char* where, Result failure, Body&& body) noexcept {
        try {
            return body();
        } catch (const std::exception& error) {
            Report(where, error.what());
        } catch (...) {
            Report(where, "unknown exception");
        }
        return failure;
    }

    // The same for a body without a result.
    template <class Body>
    static void Run(const char* where, Body&& body) noexcept {
        Run(where, 0, [&body] {
            body();
            return 0;
        });
    }

    // Writes "where: what" to the system log.
    static void Report(const char* where, const char* what) noexcept;
};

#endif
