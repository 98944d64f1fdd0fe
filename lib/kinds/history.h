/*
 * Safari extractor: History.plist, History.db and Bookmarks.db.
 */
#ifndef QUARN_HISTORY_H
#define QUARN_HISTORY_H

#include "kind.h"

class History : public Kind {
public:
    History();
    ~History() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
