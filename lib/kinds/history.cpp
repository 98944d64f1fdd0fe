#include "history.h"

History::History() = default;
History::~History() = default;

plist_t History::FindContent(void*, int) { return nullptr; }
