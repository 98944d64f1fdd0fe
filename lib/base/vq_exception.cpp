#include "base/vq_exception.h"

void VqException::ThrowObjectNotAliveException() {}
