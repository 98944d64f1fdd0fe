#include "bridge/message.h"

Message::~Message() = default;
