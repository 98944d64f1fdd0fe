#include "call_history.h"

CallHistory::CallHistory() = default;
CallHistory::~CallHistory() = default;

plist_t CallHistory::FindContent(void*, int) { return nullptr; }
