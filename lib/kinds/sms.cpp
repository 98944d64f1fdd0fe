#include "sms.h"

Sms::Sms() = default;
Sms::~Sms() = default;

plist_t Sms::FindContent(void*, int) { return nullptr; }
