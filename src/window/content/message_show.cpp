/*
 * A bubble owns only its texts; the pictures belong to the conversation view.
 */
#include "window/content/message_show.h"

MessageShow::~MessageShow() = default;
