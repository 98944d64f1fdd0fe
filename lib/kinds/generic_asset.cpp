#include "generic_asset.h"

GenericAsset::~GenericAsset() = default;
