#include "kinds/generic_asset.h"

GenericAsset::~GenericAsset() = default;
