/*
 * The library's failure hooks. The library raises no exceptions: each hook returns at once,
 * and the caller goes on with its quiet failure result (null, 0, an empty list).
 */
#ifndef QUARN_VQ_EXCEPTION_H
#define QUARN_VQ_EXCEPTION_H

class VqException {
  public:
    static void ThrowObjectNotAliveException();
};

#endif
