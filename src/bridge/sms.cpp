#include "bridge/sms.h"

Sms::~Sms() = default;
