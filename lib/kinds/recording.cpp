#include "recording.h"

Recording::Recording() = default;
Recording::~Recording() = default;

plist_t Recording::FindContent(void*, int) { return nullptr; }
