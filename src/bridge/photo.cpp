#include "bridge/photo.h"

Photo::~Photo() = default;
