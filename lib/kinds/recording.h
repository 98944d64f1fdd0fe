/*
 * Voice memos extractor: Recordings.db and the audio files.
 */
#ifndef QUARN_RECORDING_H
#define QUARN_RECORDING_H

#include "kind.h"

class Recording : public Kind {
public:
    Recording();
    ~Recording() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
