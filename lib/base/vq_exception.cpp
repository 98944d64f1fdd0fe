#include "base/vq_exception.h"

void VqException::ThrowException() {}

void VqException::ThrowObjectNotAliveException() {}

void VqException::ThrowObjectIsNullException() {}
