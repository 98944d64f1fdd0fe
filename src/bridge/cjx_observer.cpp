#include "bridge/cjx_observer.h"

CjxObserver::~CjxObserver() = default;
