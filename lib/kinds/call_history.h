/*
 * Call history extractor: call_history.db and CallHistory.storedata.
 */
#ifndef QUARN_CALL_HISTORY_H
#define QUARN_CALL_HISTORY_H

#include "kind.h"

class Contact;

class CallHistory : public Kind {
public:
    CallHistory();
    ~CallHistory() override;

    plist_t FindContent(void* device, int flag) override;

    // Shared contacts extractor for name lookups; set by AnalyzeBackup, owned by the record.
    Contact* contact = nullptr;
};

#endif
