/*
 * Call history extractor: call_history.db and CallHistory.storedata.
 */
#ifndef QUARN_CALL_HISTORY_H
#define QUARN_CALL_HISTORY_H

#include "kind.h"

class CallHistory : public Kind {
public:
    CallHistory();
    ~CallHistory() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
