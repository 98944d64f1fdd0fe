#include "photo.h"

Photo::Photo() = default;
Photo::~Photo() = default;

plist_t Photo::FindContent(void*, int) { return nullptr; }
