#include "bridge/call_history.h"

CallHistory::~CallHistory() = default;
