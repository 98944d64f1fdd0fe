#include "bridge/note.h"

Note::~Note() = default;
