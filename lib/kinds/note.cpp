#include "note.h"

Note::Note() = default;
Note::~Note() = default;

plist_t Note::FindContent(void*, int) { return nullptr; }
