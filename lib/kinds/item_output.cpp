#include "kinds/item_output.h"

#include "base/quarn_handles.h"

bool ItemOutput::Put(plist_t item) {
    ++count_;
    if (array_ != nullptr) {
        plist_array_append_item(array_, item);
        return true;
    }
    PlistPtr owned(item);
    if (!stopped_ && !(*sink_)(item)) stopped_ = true;
    return !stopped_;
}
