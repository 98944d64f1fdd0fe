/*
 * Camera roll and photos extractor: Photos.sqlite in both schemas and the pictures.
 */
#ifndef QUARN_PHOTO_H
#define QUARN_PHOTO_H

#include "kind.h"

class Photo : public Kind {
public:
    Photo();
    ~Photo() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
