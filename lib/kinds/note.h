/*
 * Notes extractor: notes.sqlite and NoteStore.sqlite.
 */
#ifndef QUARN_NOTE_H
#define QUARN_NOTE_H

#include "kind.h"

class Note : public Kind {
public:
    Note();
    ~Note() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
