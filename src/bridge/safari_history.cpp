#include "bridge/safari_history.h"

SafariHistory::~SafariHistory() = default;
